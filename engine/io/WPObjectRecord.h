// The engine's own record of an embedded object: class name, a versioned property list and the object's data.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "WPOBJ_Image.h"
#include "WPTextObj.h"

namespace zant {

// Layout (little-endian): marker 3601, name length + 1 (2 bytes, at most 99), class name and a zero byte,
// the property list, the data type (4 bytes, zero-padded; four zero bytes when no data follows), the data.
// Property list: version (1 byte), count (2 bytes), then per property its name (length byte and bytes), a
// type byte (1 integer of 4 bytes, 2 text with a 4-byte length, 3 boolean byte) and the value. Readers skip
// properties they do not know, so later versions can add more.
class TWPObjectRecord {
 public:
  static constexpr uint16_t kMarker = 3601;
  static constexpr uint8_t kPropertyVersion = 1;
  static constexpr size_t kMaxClassName = 98;

  // Writes the record of an object; the data is left out when withData is false.
  static std::vector<uint8_t> Save(TWPObject& object, bool withData);
  // Reads a record. The object is made by the compiled-in class registry from the stored class name;
  // properties and data are taken only by an object of that class. Null when the bytes are no record.
  static std::shared_ptr<TWPObject> Load(std::span<const uint8_t> bytes, TWPRTFDataCollection* document);
};

}  // namespace zant
