#pragma once
// The symbols of a resource script: those it #defines, over the ones every
// script may use without defining them (IDOK, WS_CHILD, BS_PUSHBUTTON, ...).
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace standin::dialog {

class RcSymbols {
public:
    // A definition; without a value for a function-like macro or a value
    // that is not a number.
    void define(const std::string& name, std::optional<std::int64_t> value);
    void undefine(const std::string& name);

    // Defined by the script or predefined.
    bool defined(const std::string& name) const;
    bool definedByScript(const std::string& name) const;
    // The value of a name in a directive's expression: the script's numeric
    // value, else the predefined one.
    std::optional<std::int64_t> directiveValue(const std::string& name) const;
    // The value of a name in a statement: a definition of the script hides
    // the predefined value, also when it has no value of its own.
    std::optional<std::int64_t> statementValue(const std::string& name) const;

private:
    std::map<std::string, std::optional<std::int64_t>> defined_;
};

}  // namespace standin::dialog
