// A growable array of trivially copyable records that costs one pointer while empty: its length and
// capacity live in front of the records in the same allocation. Layout keeps several such arrays in every
// paragraph, most of them empty or holding a single record.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace zant {

template <class T>
class TWPCompactArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  TWPCompactArray() = default;
  TWPCompactArray(const TWPCompactArray& other) { *this = other; }
  TWPCompactArray(TWPCompactArray&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
  ~TWPCompactArray() { ::operator delete(m_block); }
  TWPCompactArray& operator=(const TWPCompactArray& other) {
    if (this == &other) return *this;
    clear();
    if (!other.empty()) {
      Grow(other.size());
      std::memcpy(static_cast<void*>(data()), other.data(), sizeof(T) * other.size());
      Head()->Size = static_cast<uint32_t>(other.size());
    }
    return *this;
  }
  TWPCompactArray& operator=(TWPCompactArray&& other) noexcept {
    if (this != &other) {
      ::operator delete(m_block);
      m_block = other.m_block;
      other.m_block = nullptr;
    }
    return *this;
  }

  size_t size() const { return m_block ? Head()->Size : 0; }
  size_t capacity() const { return m_block ? Head()->Capacity : 0; }
  bool empty() const { return size() == 0; }
  T* data() { return m_block ? reinterpret_cast<T*>(m_block + kHead) : nullptr; }
  const T* data() const { return m_block ? reinterpret_cast<const T*>(m_block + kHead) : nullptr; }
  T* begin() { return data(); }
  T* end() { return data() + size(); }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size(); }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  T& at(size_t i) { return i < size() ? data()[i] : OutOfRange(); }
  const T& at(size_t i) const { return i < size() ? data()[i] : OutOfRange(); }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[size() - 1]; }
  const T& back() const { return data()[size() - 1]; }

  void reserve(size_t n) {
    if (n > capacity()) Grow(n);
  }
  void push_back(const T& value) {
    const size_t n = size();
    if (n == capacity()) {
      const T copy = value;  // the value may live in this array
      Grow(std::max<size_t>(n + n / 2, n + 1));
      data()[n] = copy;
    } else {
      data()[n] = value;
    }
    Head()->Size = static_cast<uint32_t>(n + 1);
  }
  void pop_back() { --Head()->Size; }
  void resize(size_t n) {
    const size_t old = size();
    if (n == old) return;
    if (n > capacity()) Grow(n);
    for (size_t i = old; i < n; ++i) new (data() + i) T();
    Head()->Size = static_cast<uint32_t>(n);
  }
  // Keeps the allocation, as a vector does.
  void clear() {
    if (m_block) Head()->Size = 0;
  }

 private:
  // 32-bit counts keep the head at 8 bytes: most arrays hold one record or a few.
  struct THead {
    uint32_t Size;
    uint32_t Capacity;
  };
  static constexpr size_t kHead = (sizeof(THead) + alignof(T) - 1) / alignof(T) * alignof(T);

  THead* Head() const { return reinterpret_cast<THead*>(m_block); }
  [[noreturn]] static T& OutOfRange() { throw std::out_of_range("TWPCompactArray::at"); }
  void Grow(size_t n) {
    if (n > std::numeric_limits<uint32_t>::max()) throw std::length_error("TWPCompactArray");
    auto* block = static_cast<std::byte*>(::operator new(kHead + sizeof(T) * n));
    const size_t keep = size();
    if (keep > 0) std::memcpy(block + kHead, m_block + kHead, sizeof(T) * keep);
    ::operator delete(m_block);
    m_block = block;
    *Head() = THead{static_cast<uint32_t>(keep), static_cast<uint32_t>(n)};
  }

  std::byte* m_block = nullptr;
};

}  // namespace zant
