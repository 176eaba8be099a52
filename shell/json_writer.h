#pragma once
// A small JSON writer for the module's machine-readable files: objects,
// arrays, strings, numbers, booleans and null, written as UTF-8 text
// indented by two spaces. Wide strings are UTF-16: a surrogate without its
// pair becomes U+FFFD, so the text is valid UTF-8 whatever the input, and
// every character JSON requires to be escaped is escaped. Numbers JSON
// cannot hold (NaN, infinities) are written as null.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // Names the next value of the current object.
    void Key(std::u16string_view key);
    void String(std::u16string_view text);
    void Number(double value);
    void Integer(std::int64_t value);
    void Bool(bool value);
    void Null();

    // True when the calls so far formed exactly one complete value. A call
    // that does not fit (a key outside an object, a value without its key,
    // an end of the wrong kind, a second top-level value) is left out of the
    // text and makes this false for good.
    bool Complete() const;
    // The text written so far, ending with a line feed once complete.
    const std::string& Text() const { return text_; }
    // The text written since the last take, handed over: a long text can
    // be written out in pieces as it is made.
    std::string TakeText() { return std::exchange(text_, std::string()); }

private:
    struct Level {
        bool object;
        bool empty = true;
        bool keyed = false;  // an object's key was written for the next value
    };
    // Writes what comes before a value; false when no value fits here.
    bool StartValue();
    void End(bool object);
    void LineBreak();
    void Finish();

    std::string text_;
    std::vector<Level> levels_;
    bool done_ = false;    // the top-level value is complete
    bool misfit_ = false;  // a call did not fit
};

// The UTF-8 form of UTF-16 text; a surrogate without its pair gives U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);
