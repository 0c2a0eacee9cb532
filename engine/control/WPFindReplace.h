// The find and replace steps behind the editor's find and replace dialogs, without Qt: each press of a
// dialog button runs one step; messages go through the dialog service.
#pragma once

#include <functional>

#include "WPDialogService.h"
#include "WPTextFinder.h"

namespace zant {

class TWPEditorCore;

class TWPFindReplace {
 public:
  TWPFindReplace(TWPEditorCore& core, IWPEditorDialogs* dialogs) : m_core(core), m_dialogs(dialogs) {}

  // Raised when a search ends without a match; setting tryFromStart searches once more from the start,
  // else the handler has told the user and the editor shows no message of its own.
  std::function<void(bool& tryFromStart)> OnTextNotFound;

  // The find button: true when a match was selected.
  bool FindStep(const TWPFindRequest& request);
  // The Replace (all = false) or Replace All button; returns the number of replacements.
  int ReplaceStep(const TWPFindRequest& request, bool all);

  static constexpr const char16_t* kTextNotFound = u"Text not found";
  static constexpr const char16_t* kReplacedTimes = u"Found and replaced text %d times!";

 private:
  void SetUp(TWPTextFinder& finder, const TWPFindRequest& request) const;
  bool SearchFrom(int position, const TWPFindRequest& request);
  void NotFound();
  void SelectMatch(TWPTextFinder& finder, bool down);
  int ReplaceSelection(const TWPFindRequest& request);

  TWPEditorCore& m_core;
  IWPEditorDialogs* m_dialogs;
  bool m_lastFound = false;
  int m_lastStart = -1;
};

}  // namespace zant
