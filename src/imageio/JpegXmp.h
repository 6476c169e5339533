#pragma once
// XMP in a JPEG file's APP1 segments: one standard packet where it fits, otherwise extended XMP.
#include <cstdint>
#include <span>
#include <vector>

// The payloads of the APP1 segments for the XMP packet, signatures included; none for none. A
// packet too large for one segment, even without its wrapper, becomes a standard packet that
// names the extended part by its GUID (the MD5 digest of the part, in 32 upper-case hexadecimal
// digits) and the part itself, the packet without its wrapper, in pieces, each after its
// signature, the GUID, the part's full length and the piece's offset (32-bit big-endian).
std::vector<std::vector<uint8_t>> XmpSegments(std::span<const uint8_t> xmp);
