// A growable array of plain items in one malloc'd block. Growing it is a realloc, which for
// a large block moves its pages instead of copying them, so a growing array never needs
// its old and its new block at once.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace sms {

template <class T>
class FlatArray {
  static_assert(std::is_trivially_copyable_v<T>, "the items move with realloc");

 public:
  FlatArray() = default;
  FlatArray(FlatArray&& other) noexcept { Swap(other); }
  FlatArray& operator=(FlatArray&& other) noexcept {
    FlatArray moved(std::move(other));
    Swap(moved);
    return *this;
  }
  ~FlatArray() { std::free(items_); }

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  std::size_t SizeInBytes() const { return capacity_ * sizeof(T); }
  T* data() { return items_; }
  const T* data() const { return items_; }
  T& back() { return items_[size_ - 1]; }

  // Throws std::bad_alloc when the block cannot grow; the items stay as they were.
  void Reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    if (capacity > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
    void* grown = std::realloc(items_, capacity * sizeof(T));
    if (grown == nullptr) throw std::bad_alloc();
    items_ = static_cast<T*>(grown);
    capacity_ = capacity;
  }

  // Within the capacity reserved.
  void PushBack(const T& item) { items_[size_++] = item; }
  void Append(const T* items, std::size_t count) {
    if (count == 0) return;
    std::memcpy(items_ + size_, items, count * sizeof(T));
    size_ += count;
  }
  void Shrink(std::size_t size) {
    if (size < size_) size_ = size;
  }

 private:
  void Swap(FlatArray& other) noexcept {
    std::swap(items_, other.items_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  T* items_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace sms
