// Files by wide path, with Windows text-mode line ends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/files.h"
#include "standin/console.h"
#include "standin/core/host_paths.h"
#include "standin/fault.h"

struct TvFile {
    std::FILE* stream = nullptr;
    TvFileMode mode = TvFileMode::ReadBinary;
    bool error = false;
    std::u16string path;  // as the caller gave it: the name of fault rules on this file
};

namespace standin {

std::string MapHostPath(std::u16string_view path) {
    std::u16string p(path);
    for (char16_t& c : p)
        if (c == u'\\') c = u'/';
    std::string prefix;
    if (p.size() >= 2 && p[1] == u':' &&
        ((p[0] >= u'A' && p[0] <= u'Z') || (p[0] >= u'a' && p[0] <= u'z'))) {
        char letter = static_cast<char>(p[0] >= u'a' ? p[0] - 32 : p[0]);
        std::string var = std::string("TELVANE_DRIVE_") + letter;
        const char* dir = std::getenv(var.c_str());
        p.erase(0, 2);
        if (dir && *dir) {
            prefix = dir;
            // "C:name" (relative to the drive) and "C:\name" both land inside the directory.
            if (!p.empty() && p.front() != u'/' && prefix.back() != '/') prefix += '/';
            if (!p.empty() && p.front() == u'/' && prefix.back() == '/') prefix.pop_back();
        }
    }
    return prefix + ToUtf8(p);
}

}  // namespace standin

TvFile* TvFileOpen(const char16_t* path, TvFileMode mode) {
    return TvFileOpen(path, mode, nullptr);
}

TvFile* TvFileOpen(const char16_t* path, TvFileMode mode, TvFileOpenError* error) {
    TvFileOpenError ignored = TvFileOpenError::None;
    TvFileOpenError& reason = error ? *error : ignored;
    reason = TvFileOpenError::CannotOpen;
    if (!path || !*path) return nullptr;
    if (standin::FaultHit("TvFileOpen", nullptr, path)) return nullptr;
    std::string mapped = standin::MapHostPath(path);
    bool reading = mode == TvFileMode::ReadBinary || mode == TvFileMode::ReadText;
    std::FILE* f = nullptr;
    if (reading) {
        // Only regular files are read: opening a FIFO would wait for a
        // writer, and a directory or device holds no file to read.
        int fd = ::open(mapped.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return nullptr;
        struct stat st {};
        bool known = ::fstat(fd, &st) == 0;
        if (known && !S_ISREG(st.st_mode)) reason = TvFileOpenError::NotRegularFile;
        if (!known || !S_ISREG(st.st_mode) ||
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || !(f = ::fdopen(fd, "rb"))) {
            ::close(fd);
            return nullptr;
        }
    } else {
        // Without waiting as well: a FIFO that nobody reads is refused at
        // once (ENXIO) instead of blocking the open.
        int fd = ::open(mapped.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EISDIR) reason = TvFileOpenError::NotRegularFile;
            return nullptr;
        }
        struct stat st {};
        const bool known = ::fstat(fd, &st) == 0;
        if (known && S_ISDIR(st.st_mode)) reason = TvFileOpenError::NotRegularFile;
        if (!known || S_ISDIR(st.st_mode) ||
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || !(f = ::fdopen(fd, "wb"))) {
            ::close(fd);
            return nullptr;
        }
    }
    reason = TvFileOpenError::None;
    return new TvFile{f, mode, false, path};
}

void TvFileClose(TvFile* file) {
    if (!file) return;
    std::fclose(file->stream);
    delete file;
}

bool TvFileSize(TvFile* file, std::int64_t* size) {
    if (!file || !size) return false;
    if (standin::FaultHit("TvFileSize", file, file->path)) return false;
    long here = std::ftell(file->stream);
    if (here < 0 || std::fseek(file->stream, 0, SEEK_END) != 0) return false;
    long end = std::ftell(file->stream);
    std::fseek(file->stream, here, SEEK_SET);
    if (end < 0) return false;
    *size = end;
    return true;
}

namespace {

// Next byte of a text-mode read: CR LF and a lone CR give LF. -1 at the end.
// Byte reads take no lock: a file is used by one thread at a time.
int TextByte(TvFile* file) {
    int c = getc_unlocked(file->stream);
    if (c != '\r') return c;
    int n = getc_unlocked(file->stream);
    if (n != '\n' && n != EOF) std::ungetc(n, file->stream);
    return '\n';
}

bool Reading(const TvFile* file) {
    return file->mode == TvFileMode::ReadBinary || file->mode == TvFileMode::ReadText;
}

}  // namespace

std::size_t TvFileRead(TvFile* file, void* buffer, std::size_t count) {
    if (!file || !buffer || !Reading(file)) return 0;
    if (standin::FaultHit("TvFileRead", file, file->path)) return 0;
    if (file->mode == TvFileMode::ReadBinary) return std::fread(buffer, 1, count, file->stream);
    auto* out = static_cast<char*>(buffer);
    std::size_t n = 0;
    while (n < count) {
        int c = TextByte(file);
        if (c == EOF) break;
        out[n++] = static_cast<char>(c);
    }
    return n;
}

char* TvFileGets(char* buffer, int size, TvFile* file) {
    // A buffer of one byte could hold no text and would never reach the end.
    if (!file || !buffer || size < 2 || !Reading(file)) return nullptr;
    if (standin::FaultHit("TvFileGets", file, file->path)) return nullptr;
    int n = 0;
    bool text = file->mode == TvFileMode::ReadText;
    while (n < size - 1) {
        int c = text ? TextByte(file) : getc_unlocked(file->stream);
        if (c == EOF) break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (n == 0) return nullptr;
    buffer[n] = '\0';
    return buffer;
}

std::size_t TvFileWrite(TvFile* file, const void* data, std::size_t count) {
    if (!file || !data || Reading(file)) return 0;
    if (standin::FaultHit("TvFileWrite", file, file->path)) return 0;
    if (file->mode == TvFileMode::WriteBinary) return std::fwrite(data, 1, count, file->stream);
    const auto* in = static_cast<const char*>(data);
    std::size_t done = 0;
    for (; done < count; ++done) {
        if (in[done] == '\n' && std::fputc('\r', file->stream) == EOF) break;
        if (std::fputc(in[done], file->stream) == EOF) break;
    }
    return done;
}

bool TvFileFlush(TvFile* file) {
    if (!file || Reading(file)) return false;
    if (standin::FaultHit("TvFileFlush", file, file->path)) return false;
    return std::fflush(file->stream) == 0 && !std::ferror(file->stream);
}

bool TvFilePutWide(TvFile* file, std::u16string_view text) {
    if (!file || Reading(file)) return false;
    if (standin::FaultHit("TvFilePutWide", file, file->path)) return false;
    std::string bytes = TvWideToAnsi(text);
    if (bytes.empty()) return true;
    return TvFileWrite(file, bytes.data(), bytes.size()) == bytes.size();
}
