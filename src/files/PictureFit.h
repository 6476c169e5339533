#pragma once
// The place of the preview inside the picture area: the picture keeps its proportions, the
// fitted side starts 1 pixel in (inside the panel's bevel), the other side is centred.
struct PictureBounds {
    int left, top, width, height;
    bool operator==(const PictureBounds&) const = default;
};

// W x H picture in an AW x AH area; integer arithmetic, quotients truncated. W and H are not 0.
inline PictureBounds FitPictureBounds(long long W, long long H, long long AW, long long AH)
{
    if (W * AH < H * AW) {
        const int width = int(W * AH / H);
        return {int((AW - width) / 2), 1, width, int(AH)};
    }
    const int height = int(H * AW / W);
    return {1, int((AH - height) / 2), int(AW), height};
}
