#include "xml/xml_arena.h"

#include <cstdint>
#include <new>

namespace {

std::uintptr_t AlignUp(std::uintptr_t value, std::size_t align) {
    return (value + align - 1) & ~static_cast<std::uintptr_t>(align - 1);
}

}  // namespace

XmlArena::~XmlArena() { Release(); }

void* XmlArena::AllocateInNewChunk(std::size_t bytes, std::size_t align) {
    // Chunks grow from small, so that a small document stays small, to a
    // bound; a block larger than a quarter of that gets a chunk of its own
    // and leaves the current chunk open for what follows.
    const std::size_t header = AlignUp(sizeof(Chunk), alignof(std::max_align_t));
    const bool own = bytes > kLargestChunkSize / 4;
    std::size_t size = own ? header + bytes + align : nextChunkSize_;
    while (!own && size < header + bytes + align) size *= 2;
    char* memory = static_cast<char*>(::operator new(size));
    reserved_ += size;
    Chunk* chunk = reinterpret_cast<Chunk*>(memory);
    chunk->next = head_;
    chunk->size = size;
    head_ = chunk;
    const std::uintptr_t at = AlignUp(reinterpret_cast<std::uintptr_t>(memory + header), align);
    if (!own) {
        cursor_ = reinterpret_cast<char*>(at + bytes);
        limit_ = memory + size;
        if (nextChunkSize_ < kLargestChunkSize) nextChunkSize_ *= 2;
    }
    return reinterpret_cast<void*>(at);
}

void XmlArena::Release() {
    while (head_) {
        Chunk* next = head_->next;
        ::operator delete(head_);
        head_ = next;
    }
    cursor_ = nullptr;
    limit_ = nullptr;
    nextChunkSize_ = kFirstChunkSize;
    reserved_ = 0;
}
