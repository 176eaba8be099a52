#pragma once
// Memory for one parsed XML tree: blocks handed out from large chunks and
// given back all at once. Nothing allocated here is destroyed one by one.
#include <cstddef>
#include <cstdint>

class XmlArena {
public:
    XmlArena() = default;
    XmlArena(const XmlArena&) = delete;
    XmlArena& operator=(const XmlArena&) = delete;
    ~XmlArena();

    // Uninitialised memory of the size, aligned to alignof(std::max_align_t)
    // or less as asked (align must be a power of two up to that).
    void* Allocate(std::size_t bytes, std::size_t align = alignof(void*)) {
        const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(cursor_) + align - 1) &
                                  ~static_cast<std::uintptr_t>(align - 1);
        if (cursor_ && at <= reinterpret_cast<std::uintptr_t>(limit_) &&
            bytes <= static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(limit_) - at)) {
            cursor_ = reinterpret_cast<char*>(at + bytes);
            return reinterpret_cast<void*>(at);
        }
        return AllocateInNewChunk(bytes, align);
    }
    // Frees every chunk; the arena can be used again afterwards.
    void Release();
    // Bytes taken from the system for the chunks held now.
    std::size_t Reserved() const { return reserved_; }

private:
    struct Chunk {
        Chunk* next;
        std::size_t size;  // of the whole chunk, header included
    };

    void* AllocateInNewChunk(std::size_t bytes, std::size_t align);

    Chunk* head_ = nullptr;
    char* cursor_ = nullptr;
    char* limit_ = nullptr;
    std::size_t nextChunkSize_ = kFirstChunkSize;
    std::size_t reserved_ = 0;

    static constexpr std::size_t kFirstChunkSize = 4096;
    static constexpr std::size_t kLargestChunkSize = std::size_t(64) << 10;
};
