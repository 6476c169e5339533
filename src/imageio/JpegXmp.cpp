#include "JpegXmp.h"

#include "JpegMarkers.h"

#include <nettle/md5.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

constexpr std::string_view kExtendedXmpSignature{"http://ns.adobe.com/xmp/extension/\0", 35};
// An extended XMP segment's head: its signature, the GUID in 32 hexadecimal digits, the
// extended part's full length and the offset of the piece, 32-bit big-endian each.
constexpr size_t kExtendedXmpHead = kExtendedXmpSignature.size() + 32 + 8;

void AppendBigEndian32(std::vector<uint8_t>& bytes, size_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

// The MD5 digest of the bytes in 32 upper-case hexadecimal digits.
std::string Md5Hex(std::span<const uint8_t> bytes)
{
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, bytes.size(), bytes.data());
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&context, sizeof digest, digest);
    std::string hex;
    for (const uint8_t byte : digest)
        hex += {"0123456789ABCDEF"[byte >> 4], "0123456789ABCDEF"[byte & 15]};
    return hex;
}

// The packet without its wrapper (the xpacket processing instructions and the padding about
// them): the extended part of a file's XMP is serialised without one.
std::span<const uint8_t> WithoutWrapper(std::span<const uint8_t> packet)
{
    const std::string_view text(reinterpret_cast<const char*>(packet.data()), packet.size());
    size_t from = 0, to = text.size();
    if (const size_t begin = text.find("<?xpacket begin"); begin != std::string_view::npos)
        if (const size_t close = text.find("?>", begin); close != std::string_view::npos)
            from = close + 2;
    if (const size_t end = text.rfind("<?xpacket end"); end != std::string_view::npos && end >= from)
        to = end;
    while (from < to && std::isspace(static_cast<unsigned char>(text[from])))
        ++from;
    while (to > from && std::isspace(static_cast<unsigned char>(text[to - 1])))
        --to;
    return packet.subspan(from, to - from);
}

// The standard packet of XMP too large for one segment: it names the extended part by its GUID.
std::vector<uint8_t> NamingPacket(const std::string& guid)
{
    const std::string packet =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" xmpNote:HasExtendedXMP=\"" +
        guid + "\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    return {packet.begin(), packet.end()};
}

}  // namespace

std::vector<std::vector<uint8_t>> XmpSegments(std::span<const uint8_t> xmp)
{
    if (xmp.empty())
        return {};
    constexpr size_t kMostStandard = kJpegMostSegmentBytes - kJpegXmpSignature.size();
    const std::span<const uint8_t> content = WithoutWrapper(xmp);
    if (xmp.size() <= kMostStandard || content.size() <= kMostStandard)
        return {JpegSegment(kJpegXmpSignature, xmp.size() <= kMostStandard ? xmp : content)};
    const std::string guid = Md5Hex(content);
    std::vector<std::vector<uint8_t>> segments{JpegSegment(kJpegXmpSignature, NamingPacket(guid))};
    constexpr size_t kPiece = kJpegMostSegmentBytes - kExtendedXmpHead;
    for (size_t offset = 0; offset < content.size(); offset += kPiece) {
        std::vector<uint8_t> segment(kExtendedXmpSignature.begin(), kExtendedXmpSignature.end());
        segment.insert(segment.end(), guid.begin(), guid.end());
        AppendBigEndian32(segment, content.size());
        AppendBigEndian32(segment, offset);
        const std::span<const uint8_t> piece = content.subspan(offset, std::min(kPiece, content.size() - offset));
        segment.insert(segment.end(), piece.begin(), piece.end());
        segments.push_back(std::move(segment));
    }
    return segments;
}
