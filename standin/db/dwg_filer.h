#pragma once
// The DWG-style binary filer: values in file order in a byte buffer,
// little-endian. Reading past the end or a string longer than the bytes left
// sets a lasting error status; out-arguments stay untouched on failure.
#include <cstdint>
#include <vector>

#include "host/db.h"

namespace standin::db {

class BufferDwgFiler final : public TvDbDwgFiler {
public:
    BufferDwgFiler() = default;
    explicit BufferDwgFiler(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    Telv::ErrorStatus filerStatus() const override { return status_; }
    Telv::ErrorStatus readInt32(std::int32_t* value) override;
    Telv::ErrorStatus writeInt32(std::int32_t value) override;
    Telv::ErrorStatus readUInt64(std::uint64_t* value) override;
    Telv::ErrorStatus writeUInt64(std::uint64_t value) override;
    Telv::ErrorStatus readString(std::u16string* value) override;
    Telv::ErrorStatus writeString(const std::u16string& value) override;

    // Doubles travel as their 64-bit pattern.
    Telv::ErrorStatus readReal(double* value);
    Telv::ErrorStatus writeReal(double value);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    bool atEnd() const { return position_ == bytes_.size(); }

private:
    bool take(std::size_t n, const std::uint8_t** data);
    void put(std::uint64_t value, int byteCount);

    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
    Telv::ErrorStatus status_ = Telv::eOk;
};

}  // namespace standin::db
