#pragma once
// Numbered engine errors. Raise one with its number and the texts for its "{0}", "{1}"... placeholders:
//   throw TCoreError(2);                        // "There is no open file."
//   throw TAdapterError(35, {u"Sheet1"});       // "Sheet name already exists: "Sheet1""
//   throw TCoreError(5, {u"SheetCount", u"0", u"1", u"65531"});
// Messages live in one table in errors.cpp (sorted by family, then number); add rows there.
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace varnex {

enum class TErrorFamily { Core, Adapter };

class TEngineError : public std::runtime_error {
public:
    TEngineError(TErrorFamily family, int number, std::vector<std::u16string> args);
    int Number() const { return FNumber; }
    TErrorFamily Family() const { return FFamily; }
    const std::vector<std::u16string>& Args() const { return FArgs; }
    // The message as UTF-16 (what() holds the same text in UTF-8).
    std::u16string Message() const;

private:
    TErrorFamily FFamily;
    int FNumber;
    std::vector<std::u16string> FArgs;
};

class TCoreError : public TEngineError {
public:
    explicit TCoreError(int number, std::initializer_list<std::u16string> args = {})
        : TEngineError(TErrorFamily::Core, number, std::vector<std::u16string>(args)) {}
    TCoreError(int number, std::vector<std::u16string> args)
        : TEngineError(TErrorFamily::Core, number, std::move(args)) {}
};

class TAdapterError : public TEngineError {
public:
    explicit TAdapterError(int number, std::initializer_list<std::u16string> args = {})
        : TEngineError(TErrorFamily::Adapter, number, std::vector<std::u16string>(args)) {}
    TAdapterError(int number, std::vector<std::u16string> args)
        : TEngineError(TErrorFamily::Adapter, number, std::move(args)) {}
};

// The message template of an error ("{0}" placeholders unfilled); empty when the number is unknown.
std::u16string_view ErrorTemplate(TErrorFamily family, int number);
// Replaces "{n}" by args[n]; placeholders without an argument stay as they are.
std::u16string FormatErrorMessage(std::u16string_view pattern, const std::vector<std::u16string>& args);

// UTF-16 <-> UTF-8 helpers used for messages; unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);
// Decimal text of an integer as UTF-16, for error arguments.
std::u16string ToU16(long long value);

}  // namespace varnex
