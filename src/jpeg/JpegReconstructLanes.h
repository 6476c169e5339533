// The vector reconstruction kernels, written once for vectors of any width: every step works
// within the vectors' 128-bit lanes, so the inverse DCT takes one block a lane. Internal to the
// files that include it (JpegReconstructAvx2.cpp, JpegReconstructAvx512.cpp), each of which first
// defines, in an anonymous namespace: its vector type V; LANE_STEP, the attributes of a step
// (its instruction set, always inlined so that vectors stay in registers); LANE_KERNEL, those of
// a kernel; and these operations on V, named after their instructions:
//   Zero, Splat16, Splat32, Lanes (16 bytes in every lane), Load, Store, Widened (half a vector
//   of bytes to 16 bits each), StoreNarrowed (16-bit values below 256 to half a vector of
//   bytes); Add16, Sub16, Add32, Sub32, Mullo16, MulHi16, Madd16, Or, Xor, Shuffle8, PackS32,
//   PackS16, PackU16, UnpackLo/Hi 8/16/32/64, Srai16<n>, Srli16<n>, Srai32<n>, Slli16<n>;
//   LoadRows (row k of each lane's block), ZeroLanes (a bit for each lane holding only zero
//   bytes), BlendLanes (the lanes of those bits taken from the second vector), StoreRows (each
//   lane's two rows of eight bytes to its block's place), StoreBgr (three vectors of merged
//   blue, green and red bytes, 48 bytes of 16 pixels across each lane's place in the three, to
//   memory in order).
// Each file includes this inside its anonymous namespace: each gets its own copy.

constexpr int kLanes = int(sizeof(V)) / 16;
constexpr int kSamples = int(sizeof(V)) / 2;  // 16-bit values in a vector

// A 32-bit lane holding the 16-bit pair (low, high), as Madd16 multiplies them.
LANE_STEP V Pair(int low, int high)
{
    return Splat32(static_cast<int32_t>(static_cast<uint16_t>(low) | uint32_t{static_cast<uint16_t>(high)} << 16));
}

// x 2^13 of each 16-bit value, as 32-bit values: the low four of each lane, or the high.
LANE_STEP V Scaled13Low(V v) { return Srai32<3>(UnpackLo16(Zero(), v)); }
LANE_STEP V Scaled13High(V v) { return Srai32<3>(UnpackHi16(Zero(), v)); }

// One pass of the inverse DCT on eight vectors, in place: v[k] holds input k of eight
// transforms in each lane (one per 16-bit element) and ends up holding output k.
template <int Shift>
LANE_STEP void Transform(V v[8])
{
    const V half = Splat32(1 << (Shift - 1));
    const V sum04 = Add16(v[0], v[4]), difference04 = Sub16(v[0], v[4]);
    const V t0[2] = {Add32(Scaled13Low(sum04), half), Add32(Scaled13High(sum04), half)};
    const V t1[2] = {Add32(Scaled13Low(difference04), half), Add32(Scaled13High(difference04), half)};
    const V in26[2] = {UnpackLo16(v[2], v[6]), UnpackHi16(v[2], v[6])};
    const V z3 = Add16(v[7], v[3]), z4 = Add16(v[5], v[1]);
    const V z34[2] = {UnpackLo16(z3, z4), UnpackHi16(z3, z4)};
    const V in71[2] = {UnpackLo16(v[7], v[1]), UnpackHi16(v[7], v[1])};
    const V in53[2] = {UnpackLo16(v[5], v[3]), UnpackHi16(v[5], v[3])};
    V sums[8][2];
    for (int h = 0; h < 2; ++h) {
        const V t3 = Madd16(in26[h], Pair(10703, 4433)), t2 = Madd16(in26[h], Pair(4433, -10704));
        const V e0 = Add32(t0[h], t3), e3 = Sub32(t0[h], t3), e1 = Add32(t1[h], t2), e2 = Sub32(t1[h], t2);
        const V u3 = Madd16(z34[h], Pair(-6436, 9633)), u4 = Madd16(z34[h], Pair(9633, 6437));
        const V o0 = Add32(Madd16(in71[h], Pair(-4927, -7373)), u3);
        const V o3 = Add32(Madd16(in71[h], Pair(-7373, 4926)), u4);
        const V o1 = Add32(Madd16(in53[h], Pair(-4176, -20995)), u4);
        const V o2 = Add32(Madd16(in53[h], Pair(-20995, 4177)), u3);
        sums[0][h] = Add32(e0, o3), sums[7][h] = Sub32(e0, o3);
        sums[1][h] = Add32(e1, o2), sums[6][h] = Sub32(e1, o2);
        sums[2][h] = Add32(e2, o1), sums[5][h] = Sub32(e2, o1);
        sums[3][h] = Add32(e3, o0), sums[4][h] = Sub32(e3, o0);
    }
    for (int k = 0; k < 8; ++k)
        v[k] = PackS32(Srai32<Shift>(sums[k][0]), Srai32<Shift>(sums[k][1]));
}

// Transposes the 8 x 8 16-bit values of each lane.
LANE_STEP void Transpose(V v[8])
{
    V a[8], b[8];
    for (int k = 0; k < 4; ++k) {
        a[2 * k] = UnpackLo16(v[2 * k], v[2 * k + 1]);
        a[2 * k + 1] = UnpackHi16(v[2 * k], v[2 * k + 1]);
    }
    for (int k = 0; k < 2; ++k) {
        b[4 * k] = UnpackLo32(a[4 * k], a[4 * k + 2]);
        b[4 * k + 1] = UnpackHi32(a[4 * k], a[4 * k + 2]);
        b[4 * k + 2] = UnpackLo32(a[4 * k + 1], a[4 * k + 3]);
        b[4 * k + 3] = UnpackHi32(a[4 * k + 1], a[4 * k + 3]);
    }
    for (int k = 0; k < 4; ++k) {
        v[2 * k] = UnpackLo64(b[k], b[k + 4]);
        v[2 * k + 1] = UnpackHi64(b[k], b[k + 4]);
    }
}

// Pass 2's output as samples: v[x] holds column x of each lane's block (one row per 16-bit
// element). Packing two columns to bytes saturates them to -128..127; three rounds of
// interleaving then turn columns into rows, rows 2k and 2k + 1 of each lane in rows[k].
LANE_STEP void ColumnsToRows(const V v[8], V rows[4])
{
    const V flip = Splat16(0x8080);  // -128..127 to 0..255
    const V c04 = PackS16(v[0], v[4]), c15 = PackS16(v[1], v[5]);
    const V c26 = PackS16(v[2], v[6]), c37 = PackS16(v[3], v[7]);
    // Bytes of columns 0 and 1 (then 4 and 5, 2 and 3, 6 and 7) alternating, row by row.
    const V c01 = UnpackLo8(c04, c15), c45 = UnpackHi8(c04, c15);
    const V c23 = UnpackLo8(c26, c37), c67 = UnpackHi8(c26, c37);
    // Columns 0-3 (then 4-7) of rows 0-3 and of rows 4-7.
    const V top03 = UnpackLo16(c01, c23), bottom03 = UnpackHi16(c01, c23);
    const V top47 = UnpackLo16(c45, c67), bottom47 = UnpackHi16(c45, c67);
    rows[0] = Xor(UnpackLo32(top03, top47), flip);
    rows[1] = Xor(UnpackHi32(top03, top47), flip);
    rows[2] = Xor(UnpackLo32(bottom03, bottom47), flip);
    rows[3] = Xor(UnpackHi32(bottom03, bottom47), flip);
}

// One block a lane, blocks[l], its samples to out[l].
LANE_STEP void IdctLanes(const int16_t* const blocks[], const V quant[8], uint8_t* const out[], ptrdiff_t stride)
{
    V coefficients[8], v[8];
    for (int k = 0; k < 8; ++k) {
        coefficients[k] = LoadRows(blocks, k);
        v[k] = Mullo16(coefficients[k], quant[k]);
    }
    V rowsOneToSeven = coefficients[1];
    for (int k = 2; k < 8; ++k)
        rowsOneToSeven = Or(rowsOneToSeven, coefficients[k]);
    // Lanes whose rows 1-7 hold only zeros take pass 1's shortcut: row 0's values x 4 (shifted,
    // not saturated) in every row.
    const unsigned shortcut = ZeroLanes(rowsOneToSeven);
    const V row0 = Slli16<2>(v[0]);
    if (shortcut == (1u << kLanes) - 1) {
        for (int k = 0; k < 8; ++k)
            v[k] = row0;
    } else {
        Transform<11>(v);
        if (shortcut != 0)
            for (int k = 0; k < 8; ++k)
                v[k] = BlendLanes(v[k], row0, shortcut);
    }
    Transpose(v);
    Transform<18>(v);
    V rows[4];
    ColumnsToRows(v, rows);
    for (int k = 0; k < 4; ++k)
        StoreRows(rows[k], out, 2 * k, stride);
}

LANE_KERNEL void Idct(const int16_t* blocks, int count, const int16_t* quant, uint8_t* out, ptrdiff_t stride)
{
    V quantRows[8];
    for (int k = 0; k < 8; ++k)
        quantRows[k] = Lanes(quant + 8 * k);
    for (int b = 0; b < count; b += kLanes) {
        // A last group short of blocks repeats its last one.
        const int16_t* group[kLanes];
        uint8_t* places[kLanes];
        for (int l = 0; l < kLanes; ++l) {
            const int block = std::min(b + l, count - 1);
            group[l] = blocks + 64 * block;
            places[l] = out + 8 * block;
        }
        IdctLanes(group, quantRows, places, stride);
    }
}

// Even outputs in the low byte of each 16-bit value, odd ones in the high: in order.
LANE_STEP void StoreInterleaved(uint8_t* out, V even, V odd) { Store(out, Or(even, Slli16<8>(odd))); }

LANE_KERNEL void FancyH2V1(const uint8_t* in, int width, uint8_t* out)
{
    for (int i = 0; i < width; i += kSamples) {
        const V here = Widened(in + i);
        const V three = Add16(here, Add16(here, here));
        const V even = Add16(Add16(three, Widened(in + i - 1)), Splat16(1));
        const V odd = Add16(Add16(three, Widened(in + i + 1)), Splat16(2));
        StoreInterleaved(out + 2 * i, Srli16<2>(even), Srli16<2>(odd));
    }
}

// 3 near + far, sample by sample.
LANE_STEP V ColumnSums(const uint8_t* near, const uint8_t* far)
{
    const V n = Widened(near);
    return Add16(Add16(n, Add16(n, n)), Widened(far));
}

LANE_KERNEL void FancyH2V2(const uint8_t* near, const uint8_t* far, int width, uint8_t* out)
{
    for (int i = 0; i < width; i += kSamples) {
        const V here = ColumnSums(near + i, far + i);
        const V three = Add16(here, Add16(here, here));
        const V even = Add16(Add16(three, ColumnSums(near + i - 1, far + i - 1)), Splat16(8));
        const V odd = Add16(Add16(three, ColumnSums(near + i + 1, far + i + 1)), Splat16(7));
        StoreInterleaved(out + 2 * i, Srli16<4>(even), Srli16<4>(odd));
    }
}

LANE_KERNEL void FancyH1V2(const uint8_t* near, const uint8_t* far, int width, int bias, uint8_t* out)
{
    const V biases = Splat16(bias);
    for (int i = 0; i < width; i += kSamples)
        StoreNarrowed(out + i, Srli16<2>(Add16(ColumnSums(near + i, far + i), biases)));
}

// Blue, green and red, 16 bits each, from luma and centred chroma.
struct Colours {
    V b, g, r;
};

LANE_STEP Colours Convert(V y, V cb, V cr)
{
    // (k x + 2^15) >> 16 = (mulhi(2x, k') + 1) >> 1 (+ x, 2x) where k = k' + 2^16 (2^17): the
    // floor of a floor, halved, is the floor of the half.
    const V one = Splat16(1);
    const V cb2 = Add16(cb, cb), cr2 = Add16(cr, cr);
    const V blue = Add16(Srai16<1>(Add16(MulHi16(cb2, Splat16(116130 - 131072)), one)), cb2);
    const V red = Add16(Srai16<1>(Add16(MulHi16(cr2, Splat16(91881 - 65536)), one)), cr);
    // -46802 cr = (18734 - 65536) cr: the 2^16 cr part leaves the sum whole.
    const V half = Splat32(1 << 15);
    const V low = Srai32<16>(Add32(Madd16(UnpackLo16(cb, cr), Pair(-22554, 18734)), half));
    const V high = Srai32<16>(Add32(Madd16(UnpackHi16(cb, cr), Pair(-22554, 18734)), half));
    const V green = Sub16(PackS32(low, high), cr);
    return {Add16(y, blue), Add16(y, green), Add16(y, red)};
}

LANE_STEP V Merged(V b, V g, V r, const int8_t (&fromB)[16], const int8_t (&fromG)[16], const int8_t (&fromR)[16])
{
    return Or(Or(Shuffle8(b, Lanes(fromB)), Shuffle8(g, Lanes(fromG))), Shuffle8(r, Lanes(fromR)));
}

// sizeof(V) pixels: 3 x sizeof(V) bytes at out.
LANE_STEP void ConvertPixels(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out)
{
    // Pixels 0-7 of each lane's 16 in the low halves, 8-15 in the high, so that packing the
    // halves back to bytes puts each lane's 16 in order.
    const V zero = Zero(), centre = Splat16(128);
    const V ys = Load(y), cbs = Load(cb), crs = Load(cr);
    const Colours low = Convert(UnpackLo8(ys, zero), Sub16(UnpackLo8(cbs, zero), centre),
                                Sub16(UnpackLo8(crs, zero), centre));
    const Colours high = Convert(UnpackHi8(ys, zero), Sub16(UnpackHi8(cbs, zero), centre),
                                 Sub16(UnpackHi8(crs, zero), centre));
    const V b = PackU16(low.b, high.b), g = PackU16(low.g, high.g), r = PackU16(low.r, high.r);
    // Output bytes 0-15, 16-31 and 32-47 of a lane's 16 pixels, each from one channel's bytes
    // (-1 leaves a zero for the others to fill).
    static constexpr int8_t b0[16] = {0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1, 5};
    static constexpr int8_t g0[16] = {-1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1};
    static constexpr int8_t r0[16] = {-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1};
    static constexpr int8_t b1[16] = {-1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10, -1};
    static constexpr int8_t g1[16] = {5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10};
    static constexpr int8_t r1[16] = {-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1};
    static constexpr int8_t b2[16] = {-1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1, -1};
    static constexpr int8_t g2[16] = {-1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1};
    static constexpr int8_t r2[16] = {10, -1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15};
    StoreBgr(out, Merged(b, g, r, b0, g0, r0), Merged(b, g, r, b1, g1, r1), Merged(b, g, r, b2, g2, r2));
}

LANE_KERNEL void YccToBgr(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int width, uint8_t* out)
{
    constexpr int step = int(sizeof(V));
    int x = 0;
    for (; x + step <= width; x += step)
        ConvertPixels(y + x, cb + x, cr + x, out + 3 * x);
    if (x < width) {
        // The last pixels through a buffer, so that nothing beyond the row is written.
        uint8_t last[3 * step];
        ConvertPixels(y + x, cb + x, cr + x, last);
        std::memcpy(out + 3 * x, last, size_t(3) * size_t(width - x));
    }
}
