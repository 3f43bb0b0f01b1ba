#include "platform/UI/Image.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace velotra::platform {
namespace {
std::uint32_t bigEndian32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return (std::uint32_t(d[at]) << 24) | (std::uint32_t(d[at + 1]) << 16) | (std::uint32_t(d[at + 2]) << 8) |
           std::uint32_t(d[at + 3]);
}
}  // namespace

std::shared_ptr<Image> Image::filled(const Color& color, Size size, double scale) {
    auto image = std::make_shared<Image>();
    image->size = size;
    image->scale = scale > 0 ? scale : 1.0;
    image->fillColor = color;
    return image;
}

std::shared_ptr<Image> Image::withTemplateMode(bool templateMode) const {
    auto copy = std::make_shared<Image>(*this);
    copy->isTemplate = templateMode;
    return copy;
}

std::shared_ptr<Image> Image::fromFile(const std::filesystem::path& path, double scale) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    auto image = std::make_shared<Image>();
    image->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return nullptr;
    image->name = path.stem().string();
    image->scale = scale > 0 ? scale : 1.0;
    static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto& d = image->data;
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    if (d.size() >= 24 && std::equal(kPngSignature, kPngSignature + 8, d.begin()) && d[12] == 'I' && d[13] == 'H' &&
        d[14] == 'D' && d[15] == 'R') {
        image->size = Size{bigEndian32(d, 16) / image->scale, bigEndian32(d, 20) / image->scale};
    }
    return image;
}

}  // namespace velotra::platform
