#pragma once
// A host file opened by wide path for the lifetime of one object and closed
// on every path out of its scope. It reads the whole content or one line at
// a time, writes wide text, and keeps the reason of the first failure.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/files.h"

enum class HostFileError {
    None,
    CannotOpen,      // missing, not permitted, or refused by the host
    NotRegularFile,  // a directory, device or pipe
    TooLarge,        // larger than the limit given to ReadAll
    NoMemory,        // no room for the content
    ReadFailed,      // sizing or reading failed
    WriteFailed,
};

// The bytes of a whole file, followed by a NUL that the size leaves out
// (so that the bytes also serve as a C string, up to their first NUL).
struct HostFileContent {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;

    std::string_view View() const { return {bytes.get(), size}; }
};

class HostFile {
public:
    // Opens the file; IsOpen and Error tell how that went.
    HostFile(const std::u16string& path, TvFileMode mode);
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;
    ~HostFile();

    bool IsOpen() const { return file_ != nullptr; }
    // The first failure since the file was opened; None while all went well.
    HostFileError Error() const { return error_; }
    // A sentence naming the failure, the size limit included for TooLarge;
    // empty while there is none.
    std::u16string ErrorText() const;

    // Reads the rest of the file into content. A file larger than limit
    // bytes is refused before anything is allocated. In text mode the
    // content is shorter than the file by the carriage returns dropped, and
    // a read that ends early is taken as the end of the text. False on
    // failure, with content left empty.
    bool ReadAll(std::int64_t limit, HostFileContent& content);

    // Reads one line, or the first limit - 1 bytes of a longer one, into
    // line: the bytes as read, a line feed at the end included, zero bytes
    // included. False at the end of the file or when reading fails (the
    // host does not tell these apart).
    bool ReadLine(std::string& line, int limit);
    // As above, with line viewing the bytes in the file's own buffer: valid
    // until the next read, and empty when false is returned.
    bool ReadLine(std::string_view& line, int limit);

    // Writes wide text through the host's conversion (and, in text mode,
    // line feeds as carriage return and line feed). False on a write error;
    // later writes are still tried.
    bool WriteWide(std::u16string_view text);

    // Writes bytes as they are (in text mode line feeds as carriage return
    // and line feed). False on a write error; later writes are still tried.
    bool WriteBytes(std::string_view bytes);

    // Hands everything written on to the file system and closes the file;
    // in a replace mode the new file then takes the old one's place, and only
    // when every write went through (else the old file stays as it was).
    // False, with the failure kept, when the file was not open or anything
    // written did not reach it.
    bool Finish();

    // Closes the file now instead of at the end of the scope.
    void Close();

private:
    // Keeps the first failure; always false.
    bool Fail(HostFileError error);

    TvFile* file_ = nullptr;
    TvFileMode mode_;
    HostFileError error_ = HostFileError::None;
    std::int64_t limit_ = 0;     // of the ReadAll that found the file too large
    std::vector<char> piece_;    // ReadLine's buffer, kept between lines
    std::size_t pieceUsed_ = 0;  // bytes of it the last line wrote (its zero included)
};

// The bytes before the first zero byte: a line as a C string sees it.
std::string_view TextBeforeNul(std::string_view bytes);
