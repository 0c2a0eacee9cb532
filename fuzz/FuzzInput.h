// Reads fuzz input as a stream of small numbers; past the end every read gives 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zant {

class TFuzzInput {
 public:
  TFuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool More() const { return m_pos < m_size; }
  int Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  // Low byte first; the two reads are sequenced so the order is fixed.
  int Signed16() {
    const int low = Byte();
    return static_cast<int16_t>(low | (Byte() << 8));
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

}  // namespace zant
