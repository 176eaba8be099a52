#include "standin/db/dwg_filer.h"

#include <bit>

namespace standin::db {

// position_ never passes the buffer's size, so the subtraction cannot wrap.
bool BufferDwgFiler::take(std::size_t n, const std::uint8_t** data) {
    if (status_ != Telv::eOk) return false;
    if (bytes_.size() - position_ < n) {
        status_ = Telv::eEndOfFile;
        return false;
    }
    *data = bytes_.data() + position_;
    position_ += n;
    return true;
}

void BufferDwgFiler::put(std::uint64_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i)
        bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

namespace {
std::uint64_t Little(const std::uint8_t* p, int byteCount) {
    std::uint64_t v = 0;
    // Widened before shifting, since a shift by up to 56 would overflow an int.
    for (int i = 0; i < byteCount; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}
}  // namespace

Telv::ErrorStatus BufferDwgFiler::readInt32(std::int32_t* value) {
    const std::uint8_t* p = nullptr;
    if (!take(4, &p)) return status_;
    *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(Little(p, 4)));
    return Telv::eOk;
}

Telv::ErrorStatus BufferDwgFiler::writeInt32(std::int32_t value) {
    if (status_ != Telv::eOk) return status_;
    put(static_cast<std::uint32_t>(value), 4);
    return Telv::eOk;
}

Telv::ErrorStatus BufferDwgFiler::readUInt64(std::uint64_t* value) {
    const std::uint8_t* p = nullptr;
    if (!take(8, &p)) return status_;
    *value = Little(p, 8);
    return Telv::eOk;
}

Telv::ErrorStatus BufferDwgFiler::writeUInt64(std::uint64_t value) {
    if (status_ != Telv::eOk) return status_;
    put(value, 8);
    return Telv::eOk;
}

Telv::ErrorStatus BufferDwgFiler::readString(std::u16string* value) {
    const std::uint8_t* p = nullptr;
    if (!take(4, &p)) return status_;
    const std::uint64_t units = Little(p, 4);
    if (units > (bytes_.size() - position_) / 2) {
        status_ = Telv::eEndOfFile;
        return status_;
    }
    if (!take(static_cast<std::size_t>(units) * 2, &p)) return status_;
    std::u16string text(static_cast<std::size_t>(units), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(Little(p + 2 * i, 2));
    *value = std::move(text);
    return Telv::eOk;
}

Telv::ErrorStatus BufferDwgFiler::writeString(const std::u16string& value) {
    if (status_ != Telv::eOk) return status_;
    // The length is stored in four bytes.
    if (value.size() > 0xFFFFFFFFu) {
        status_ = Telv::eInvalidInput;
        return status_;
    }
    put(value.size(), 4);
    for (char16_t c : value) put(c, 2);
    return Telv::eOk;
}

// The bit pattern is kept, so negative zero survives unchanged.
Telv::ErrorStatus BufferDwgFiler::readReal(double* value) {
    std::uint64_t bits = 0;
    if (readUInt64(&bits) != Telv::eOk) return status_;
    *value = std::bit_cast<double>(bits);
    return Telv::eOk;
}

Telv::ErrorStatus BufferDwgFiler::writeReal(double value) {
    return writeUInt64(std::bit_cast<std::uint64_t>(value));
}

}  // namespace standin::db
