#pragma once
// Where the lines a person types come from: at a terminal the line editor
// (editing, a history shared by the command line and the dialogs, Tab
// completion of file names after "browse"), elsewhere a stream read line by
// line. Prompts go through the console, so they keep their place among the
// rest of the output.
#include <istream>
#include <memory>
#include <string>

namespace standin {

class LineInput {
public:
    virtual ~LineInput() = default;
    // Shows the prompt and reads one line, without its line end; false at
    // the end of input.
    virtual bool ReadLine(const std::string& prompt, std::string* line) = 0;
};

// Lines of a stream; the prompt is written to the console.
class StreamLineInput : public LineInput {
public:
    explicit StreamLineInput(std::istream& in) : in_(in) {}
    bool ReadLine(const std::string& prompt, std::string* line) override;

private:
    std::istream& in_;
};

// Standard input: the line editor when it is a terminal, else std::cin.
LineInput& StandardInput();

}  // namespace standin
