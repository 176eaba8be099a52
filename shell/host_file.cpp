#include "shell/host_file.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "shell/format.h"

HostFile::HostFile(const std::u16string& path, TvFileMode mode) : mode_(mode) {
    TvFileOpenError openError = TvFileOpenError::None;
    file_ = TvFileOpen(path.c_str(), mode, &openError);
    if (!file_)
        error_ = openError == TvFileOpenError::NotRegularFile ? HostFileError::NotRegularFile
                                                              : HostFileError::CannotOpen;
}

HostFile::~HostFile() { Close(); }

void HostFile::Close() {
    if (file_) TvFileClose(file_);
    file_ = nullptr;
}

std::u16string HostFile::ErrorText() const {
    switch (error_) {
    case HostFileError::None: return u"";
    case HostFileError::CannotOpen: return u"The file cannot be opened.";
    case HostFileError::NotRegularFile: return u"The path names no regular file.";
    case HostFileError::TooLarge:
        return FormatText(u"The file is larger than %lld bytes.", {static_cast<long long>(limit_)});
    case HostFileError::NoMemory: return u"There is no memory for the file's content.";
    case HostFileError::ReadFailed: return u"The file cannot be read.";
    case HostFileError::WriteFailed: return u"The file cannot be written.";
    }
    return u"";
}

bool HostFile::Fail(HostFileError error) {
    if (error_ == HostFileError::None) error_ = error;
    return false;
}

bool HostFile::ReadAll(std::int64_t limit, HostFileContent& content) {
    content = HostFileContent();
    if (!file_) return false;
    std::int64_t length = 0;
    if (!TvFileSize(file_, &length) || length < 0) return Fail(HostFileError::ReadFailed);
    if (length > limit) {
        limit_ = limit;
        return Fail(HostFileError::TooLarge);
    }
    const auto size = static_cast<std::size_t>(length);
    content.bytes.reset(new (std::nothrow) char[size + 1]);
    if (!content.bytes) return Fail(HostFileError::NoMemory);
    std::size_t done = 0;
    while (done < size) {
        const std::size_t n = TvFileRead(file_, content.bytes.get() + done, size - done);
        if (n == 0) break;
        done += n;
    }
    // A binary read delivers every byte the size promised; a text read
    // delivers fewer when carriage returns were dropped.
    if (done < size && mode_ == TvFileMode::ReadBinary) {
        content = HostFileContent();
        return Fail(HostFileError::ReadFailed);
    }
    content.bytes[done] = '\0';
    content.size = done;
    return true;
}

bool HostFile::ReadLine(std::string& line, int limit) {
    std::string_view piece;
    if (!ReadLine(piece, limit)) {
        line.clear();
        return false;
    }
    line.assign(piece);
    return true;
}

bool HostFile::ReadLine(std::string_view& line, int limit) {
    line = {};
    if (!file_ || limit < 2) return false;
    // The buffer holds non-zero bytes wherever the host has not written:
    // the host ends the piece with a zero byte, so the last zero marks its
    // end even when the line holds zero bytes of its own. Only the bytes the
    // last line wrote are set again, so a line costs its own length.
    const auto size = static_cast<std::size_t>(limit);
    if (piece_.size() != size) {
        piece_.assign(size, '\1');
        pieceUsed_ = 0;
    }
    std::fill_n(piece_.begin(), std::min(pieceUsed_, size), '\1');
    pieceUsed_ = 0;
    if (!TvFileGets(piece_.data(), limit, file_)) return false;
    // The host stops after the first line feed, and no byte it did not
    // write is one: a line feed found ends the piece, its zero follows.
    // Lines are short: a plain loop finds the line feed without a call.
    const char* const bytes = piece_.data();
    std::size_t length = 0;
    while (length < size && bytes[length] != '\n') ++length;
    if (length < size) {
        ++length;
    } else {
        auto end = std::find(piece_.rbegin(), piece_.rend(), '\0');
        length = static_cast<std::size_t>(piece_.rend() - end - 1);
    }
    pieceUsed_ = std::min(length + 1, size);
    line = std::string_view(piece_.data(), length);
    return true;
}

bool HostFile::WriteWide(std::u16string_view text) {
    if (!file_) return false;
    if (TvFilePutWide(file_, text)) return true;
    return Fail(HostFileError::WriteFailed);
}

bool HostFile::WriteBytes(std::string_view bytes) {
    if (!file_) return false;
    if (bytes.empty() || TvFileWrite(file_, bytes.data(), bytes.size()) == bytes.size())
        return true;
    return Fail(HostFileError::WriteFailed);
}

bool HostFile::Finish() {
    if (!file_) return false;
    if (!TvFileFlush(file_)) Fail(HostFileError::WriteFailed);
    // A new file that missed a write is not put in place: the old one stays.
    if ((mode_ == TvFileMode::ReplaceText || mode_ == TvFileMode::ReplaceBinary) &&
        (error_ != HostFileError::None || !TvFileCommit(file_)))
        Fail(HostFileError::WriteFailed);
    Close();
    return error_ == HostFileError::None;
}

std::string_view TextBeforeNul(std::string_view bytes) {
    return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}
