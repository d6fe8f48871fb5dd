// Build tool: a placeholder bank logo, the bank number in dark blue on a plain light
// background, written as a 24-bit BMP. Used when the build is not given the licensed logos.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// 5x7 glyphs of the digits, one row per byte (bit 4 = leftmost column).
constexpr std::uint8_t kDigits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}};

// Writes `v` little-endian into four bytes starting at `at`, as the BMP header fields require.
void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

// Expects the number and the output path; any other argument count prints the usage line and
// returns 2.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: %s NUMERO ARQUIVO\n", argv[0]);
        return 2;
    }
    const std::string number = argv[1];
    constexpr int kScale = 5, kWidth = 120, kHeight = 50;
    // BMP rows are padded to a multiple of 4 bytes; 120 px × 3 bytes = 360 already is, so rowBytes
    // is 360.
    const int rowBytes = (kWidth * 3 + 3) & ~3;
    const std::size_t pixels = static_cast<std::size_t>(rowBytes) * kHeight;
    // 54 bytes of header (the 14-byte file header and the 40-byte info header) come before the
    // pixels.
    std::vector<unsigned char> bmp(54 + pixels, 0);
    bmp[0] = 'B', bmp[1] = 'M';
    Put32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
    Put32(bmp, 10, 54);
    Put32(bmp, 14, 40);
    Put32(bmp, 18, kWidth);
    Put32(bmp, 22, kHeight);
    // One plane, 24 bits per pixel; compression stays 0.
    bmp[26] = 1, bmp[28] = 24;
    Put32(bmp, 34, static_cast<std::uint32_t>(pixels));
    const auto set = [&](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
        // A positive height makes the BMP bottom-up, so y counts from the top and is flipped into
        // the row. Bytes go in blue, green, red order.
        const std::size_t at = 54 + static_cast<std::size_t>((kHeight - 1 - y) * rowBytes + x * 3);
        bmp[at] = b, bmp[at + 1] = g, bmp[at + 2] = r;
    };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) set(x, y, 0xF2, 0xF2, 0xF2);
    // Each glyph is 5 columns plus 1 of spacing, scaled by 5, minus the trailing spacing. For
    // "097": 3×30−5 = 85 wide, left (120−85)/2 = 17, top (50−35)/2 = 7.
    const int textWidth = static_cast<int>(number.size()) * 6 * kScale - kScale;
    const int left = (kWidth - textWidth) / 2, top = (kHeight - 7 * kScale) / 2;
    for (std::size_t i = 0; i < number.size(); ++i) {
        // A non-digit is skipped but still keeps its slot, leaving a gap.
        if (number[i] < '0' || number[i] > '9') continue;
        const auto& glyph = kDigits[number[i] - '0'];
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (glyph[row] & (0x10 >> col))
                    for (int dy = 0; dy < kScale; ++dy)
                        for (int dx = 0; dx < kScale; ++dx)
                            set(left + (static_cast<int>(i) * 6 + col) * kScale + dx, top + row * kScale + dy, 0x10,
                                0x2A, 0x6E);
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    // Returns 1 when opening or writing the file failed.
    return out ? 0 : 1;
}
