// Page lists of PrintPages ("3-1, 5"): entries separated by commas, each a page number or a range of two.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace zant {

// An entry of a page list that is not a number.
class EWPConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The 1-based pages of the list in order (ranges smaller number first); pages <= 0 are left out.
std::vector<int> ParsePageList(const std::string& list);

// Pages when no list is given: 0 all, 1 odd, 2 even pages of a document of pageCount pages.
std::vector<int> PagesBySides(int pageCount, int sides);

}  // namespace zant
