// quarvel-script: runs the real game on the headless backend from a scenario file.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/core.h"

// A game global (or a field of one) that a scenario reads or assigns. Exactly one of
// the pointers is set; `computed` values (complete, ended, ...) are read-only.
struct lvalue_type {
  int* i = nullptr;
  float* f = nullptr;
  std::string* s = nullptr;
  qv::game_state* state = nullptr;  // read and set by the screen's name
  std::function<std::string()> computed;  // a read-only number, already as text
};

// Finds NAME, NAME[i], NAME[i][j], NAME.field or NAME[i].field; err says why not.
bool resolve_lvalue(const std::string& text, lvalue_type& out, std::string& err);
// The value as the scenario compares it: numbers in decimal, strings as they are.
std::string lvalue_text(const lvalue_type& lv);
bool lvalue_is_text(const lvalue_type& lv);

// A callable game operation: takes its arguments as words (numbers already resolved
// to decimal text), returns its int result (0 for operations without one).
using operation_fn = std::function<int(const std::vector<std::string>&)>;
const std::map<std::string, operation_fn>& operations();
// The last value an operation returned, readable as `result`.
extern int gscript_result;
// The last name an operation returned (new_which, load_which), readable as `result_text`.
extern std::string gscript_result_text;
