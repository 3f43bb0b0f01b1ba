/*
 * Reads an encoded image's pixel size from its PNG, GIF or JPEG header without decoding anything,
 * and builds Image values from bytes, from files or from one colour. fromData and fromFile both
 * turn pixels into points by dividing by the scale. fromData rejects bytes with no known header,
 * whereas fromFile keeps them with a zero size.
 */
#include <velotra/platform/UI/Image.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace velotra::platform {
namespace {
// Four bytes from `at` as one big-endian number, e.g. 00 00 01 2C gives 300; the caller checks
// that at + 3 is in range.
std::uint32_t bigEndian32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return (std::uint32_t(d[at]) << 24) | (std::uint32_t(d[at + 1]) << 16) | (std::uint32_t(d[at + 2]) << 8) |
           std::uint32_t(d[at + 3]);
}
}  // namespace

std::shared_ptr<Image> Image::filled(const Color& color, Size size, double scale) {
    auto image = std::make_shared<Image>();
    image->size = size;
    // A scale of zero or below becomes 1.0, so dividing pixel sizes by it never divides by zero.
    image->scale = scale > 0 ? scale : 1.0;
    image->fillColor = color;
    return image;
}

std::shared_ptr<Image> Image::withTemplateMode(bool templateMode) const {
    auto copy = std::make_shared<Image>(*this);
    copy->isTemplate = templateMode;
    return copy;
}

std::optional<Size> Image::pixelSize(const std::vector<std::uint8_t>& d) {
    static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // PNG: signature, then the IHDR chunk: length, "IHDR", width, height.
    if (d.size() >= 24 && std::equal(kPngSignature, kPngSignature + 8, d.begin()) && d[12] == 'I' && d[13] == 'H' &&
        d[14] == 'D' && d[15] == 'R')
        return Size{double(bigEndian32(d, 16)), double(bigEndian32(d, 20))};
    // GIF: "GIF87a" or "GIF89a", then the logical screen's width and height, little-endian.
    if (d.size() >= 10 && d[0] == 'G' && d[1] == 'I' && d[2] == 'F' && d[3] == '8' && (d[4] == '7' || d[4] == '9') &&
        d[5] == 'a')
        return Size{double(d[6] | (d[7] << 8)), double(d[8] | (d[9] << 8))};
    // JPEG: start of image, then segments up to a start-of-frame marker.
    if (d.size() >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
        // Starts just after the two-byte start-of-image marker; each pass needs a marker pair plus
        // a two-byte length, hence at + 4 <= size.
        std::size_t at = 2;
        while (at + 4 <= d.size()) {
            if (d[at] != 0xFF) return std::nullopt;
            std::uint8_t marker = d[at + 1];
            if (marker == 0xFF) {  // fill byte
                ++at;
                continue;
            }
            // These markers carry no length field and take only their two bytes.
            if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
                at += 2;
                continue;
            }
            if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end of image or scan before a frame
            // The segment length counts its own two bytes but not the marker, so the next marker
            // is at at + 2 + length; a value below 2 cannot hold even itself.
            std::size_t length = (std::size_t(d[at + 2]) << 8) | d[at + 3];
            if (length < 2) return std::nullopt;
            // Start-of-frame markers C0 to CF, except C4, C8 and CC, which JPEG uses for other
            // segments.
            bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame) {
                // After the marker and length come one precision byte, then height and width as
                // two big-endian bytes each, ending at at + 8.
                if (at + 9 > d.size()) return std::nullopt;
                double height = double((d[at + 5] << 8) | d[at + 6]);
                double width = double((d[at + 7] << 8) | d[at + 8]);
                return Size{width, height};
            }
            at += 2 + length;
        }
    }
    return std::nullopt;
}

std::shared_ptr<Image> Image::fromData(std::vector<std::uint8_t> data, double scale) {
    auto pixels = pixelSize(data);
    if (!pixels) return nullptr;
    auto image = std::make_shared<Image>();
    image->scale = scale > 0 ? scale : 1.0;
    // For example, a 40 x 30 pixel PNG at scale 2 becomes 20 x 15 points.
    image->size = Size{pixels->width / image->scale, pixels->height / image->scale};
    image->data = std::move(data);
    return image;
}

std::shared_ptr<Image> Image::fromFile(const std::filesystem::path& path, double scale) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    auto image = std::make_shared<Image>();
    image->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Only a stream failure rejects the file; an empty or unrecognised file still yields an image
    // of size 0 x 0.
    if (in.bad()) return nullptr;
    image->name = path.stem().string();
    image->scale = scale > 0 ? scale : 1.0;
    if (auto pixels = pixelSize(image->data))
        image->size = Size{pixels->width / image->scale, pixels->height / image->scale};
    return image;
}

}  // namespace velotra::platform
