// Files by wide path, with Windows text-mode line ends.
#include "host/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "standin/console.h"
#include "standin/core/host_paths.h"
#include "standin/fault.h"
#include "standin/file_replace.h"

struct TvFile {
    std::FILE* stream = nullptr;
    TvFileMode mode = TvFileMode::ReadBinary;
    bool error = false;
    std::u16string path;  // as the caller gave it: the name of fault rules on this file
    standin::Replacement replacement;  // replace modes: the new file beside the path
    bool committed = false;
    // Reads go through a block of the file read ahead: bytes [next, end) of
    // ahead are the file's next bytes, those before them were delivered.
    // The stream stands after the block, so seeking it leaves the block valid.
    std::unique_ptr<char[]> ahead;
    std::size_t next = 0;
    std::size_t end = 0;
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
    const bool replacing = mode == TvFileMode::ReplaceText || mode == TvFileMode::ReplaceBinary;
    std::FILE* f = nullptr;
    standin::Replacement replacement;
    if (replacing) {
        struct stat st {};
        if (::stat(mapped.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            reason = TvFileOpenError::NotRegularFile;
            return nullptr;
        }
        std::string why;
        if (!standin::BeginReplacement(mapped, &replacement, &why)) return nullptr;
        if (!(f = ::fdopen(replacement.fd, "wb"))) {
            ::close(replacement.fd);
            standin::DiscardReplacement(replacement);
            return nullptr;
        }
    } else if (reading) {
        // Only regular files are read: opening a FIFO would wait for a
        // writer, and a directory or device holds no file to read.
        int fd = ::open(mapped.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return nullptr;
        struct stat st {};
        bool known = ::fstat(fd, &st) == 0;
        if (known && !S_ISREG(st.st_mode)) reason = TvFileOpenError::NotRegularFile;
        if (!known || !S_ISREG(st.st_mode) ||
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
            !(f = ::fdopen(fd, "rb"))) {
            ::close(fd);
            return nullptr;
        }
    } else {
        // Without waiting as well: a FIFO that nobody reads is refused at
        // once (ENXIO) instead of blocking the open.
        int fd =
            ::open(mapped.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EISDIR) reason = TvFileOpenError::NotRegularFile;
            return nullptr;
        }
        struct stat st {};
        const bool known = ::fstat(fd, &st) == 0;
        if (known && S_ISDIR(st.st_mode)) reason = TvFileOpenError::NotRegularFile;
        if (!known || S_ISDIR(st.st_mode) ||
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
            !(f = ::fdopen(fd, "wb"))) {
            ::close(fd);
            return nullptr;
        }
    }
    reason = TvFileOpenError::None;
    auto* file = new TvFile;
    file->stream = f;
    file->mode = mode;
    file->path = path;
    file->replacement = std::move(replacement);
    return file;
}

void TvFileClose(TvFile* file) {
    if (!file) return;
    std::fclose(file->stream);
    if (!file->committed) standin::DiscardReplacement(file->replacement);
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

constexpr std::size_t kAheadBytes = 64 * 1024;

bool Reading(const TvFile* file) {
    return file->mode == TvFileMode::ReadBinary || file->mode == TvFileMode::ReadText;
}

// Reads the next block of the file once the last one is used up; false at
// the end of the file or when reading fails.
// Reads take no lock: a file is used by one thread at a time.
bool FillAhead(TvFile* file) {
    if (file->next < file->end) return true;
    if (!file->ahead) file->ahead.reset(new char[kAheadBytes]);
    file->next = 0;
    file->end = std::fread(file->ahead.get(), 1, kAheadBytes, file->stream);
    return file->end > 0;
}

// Copies the run of bytes at from, at most avail long, that a read delivers
// as they are to out and returns its length: up to a CR in text mode, up to
// a line feed when reading a line.
std::size_t CopyPlainRun(const char* from, std::size_t avail, char* out, bool text, bool line) {
    std::size_t run = avail;
    if (text && line) {
        // Lines are short: one pass that copies as it looks is quickest.
        for (run = 0; run < avail; ++run) {
            const char c = from[run];
            if (c == '\n' || c == '\r') break;
            out[run] = c;
        }
        return run;
    }
    if (text || line) {
        const void* stop = std::memchr(from, text ? '\r' : '\n', avail);
        if (stop) run = static_cast<std::size_t>(static_cast<const char*>(stop) - from);
    }
    std::memcpy(out, from, run);
    return run;
}

// Delivers up to count bytes of the file into out and returns how many.
// In text mode CR LF and a lone CR give LF. With line set it stops after
// the first line feed it delivers.
std::size_t Take(TvFile* file, char* out, std::size_t count, bool line) {
    const bool text = file->mode == TvFileMode::ReadText;
    std::size_t n = 0;
    while (n < count && FillAhead(file)) {
        const char* from = file->ahead.get() + file->next;
        const std::size_t avail = std::min(file->end - file->next, count - n);
        const std::size_t run = CopyPlainRun(from, avail, out + n, text, line);
        n += run;
        file->next += run;
        if (run == avail) continue;
        // Stopped at a CR (text mode) or a line feed (line reads).
        const char stop = file->ahead[file->next++];
        out[n++] = '\n';
        if (stop == '\r' && FillAhead(file) && file->ahead[file->next] == '\n') ++file->next;
        if (line) break;
    }
    return n;
}

}  // namespace

std::size_t TvFileRead(TvFile* file, void* buffer, std::size_t count) {
    if (!file || !buffer || !Reading(file)) return 0;
    if (standin::FaultHit("TvFileRead", file, file->path)) return 0;
    auto* out = static_cast<char*>(buffer);
    if (file->mode == TvFileMode::ReadText) return Take(file, out, count, false);
    // Bytes read ahead first, then the rest straight from the stream.
    const std::size_t ahead = std::min(file->end - file->next, count);
    if (ahead > 0) std::memcpy(out, file->ahead.get() + file->next, ahead);
    file->next += ahead;
    if (ahead == count) return count;
    return ahead + std::fread(out + ahead, 1, count - ahead, file->stream);
}

char* TvFileGets(char* buffer, int size, TvFile* file) {
    // A buffer of one byte could hold no text and would never reach the end.
    if (!file || !buffer || size < 2 || !Reading(file)) return nullptr;
    if (standin::FaultHit("TvFileGets", file, file->path)) return nullptr;
    const std::size_t n = Take(file, buffer, static_cast<std::size_t>(size - 1), true);
    if (n == 0) return nullptr;
    buffer[n] = '\0';
    return buffer;
}

std::size_t TvFileWrite(TvFile* file, const void* data, std::size_t count) {
    if (!file || !data || Reading(file)) return 0;
    if (standin::FaultHit("TvFileWrite", file, file->path)) return 0;
    if (file->committed) return 0;
    if (file->mode == TvFileMode::WriteBinary || file->mode == TvFileMode::ReplaceBinary)
        return std::fwrite(data, 1, count, file->stream);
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

bool TvFileCommit(TvFile* file) {
    if (!file || file->replacement.fd < 0 || file->committed) return false;
    if (standin::FaultHit("TvFileCommit", file, file->path)) return false;
    if (std::fflush(file->stream) != 0 || std::ferror(file->stream)) return false;
    std::string why;
    if (!standin::CommitReplacement(file->replacement, &why)) return false;
    file->committed = true;
    return true;
}

bool TvFilePutWide(TvFile* file, std::u16string_view text) {
    if (!file || Reading(file)) return false;
    if (standin::FaultHit("TvFilePutWide", file, file->path)) return false;
    std::string bytes = TvWideToAnsi(text);
    if (bytes.empty()) return true;
    return TvFileWrite(file, bytes.data(), bytes.size()) == bytes.size();
}
