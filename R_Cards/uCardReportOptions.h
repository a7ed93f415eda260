// The card reports' options as an operator names them on a command line ("--sum-amount",
// "--pos own-filial", "--discount 2-5"), each tied to the control of the card window's
// parameter page that holds it for every report entry that has it. The windowless report
// command sets a report's parameters under those control names (the reports read them so
// without the window); the command that drives the window sets the controls themselves.
// One table, so that an option a report gains is known to both.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class TCardOptionKind {
    Flag,    // a check box: "--word" ticks it, "--no-word" clears it
    Choice,  // a radio group: "--word CHOICE" (TCardOptionChoice)
    Range,   // two number edits: "--word FROM-TO"
    List,    // an edit panel's selection dialog: "--word all|N[,N…]"
    Number,  // a spin edit: "--word N", a whole number within the option's bounds
};

// Where an option lives for one report entry: the control, and for a range the control
// of its upper end.
struct TCardOptionPlace {
    int Entry;
    const char* Control;
    const char* Control2 = nullptr;
};

// A choice of a Choice option: its word, the server parameter (or code) it stands for,
// and its item in the window's radio groups or combo box (-1: the window does not offer
// it).
struct TCardOptionChoice {
    const char* Word;
    const char* Param;
    int Item;
};

struct TCardReportOption {
    const char* Word;  // without the leading "--"
    TCardOptionKind Kind;
    const char* Value;  // how the value is written in help ("KIND", "FROM-TO"); "" for a flag
    const char* Help;
    std::vector<TCardOptionPlace> Places;
    const char* Needs = nullptr;  // an option that must be given with this one in the window
    // A choice's words (none: the kinds of service points) and what they choose, as "a
    // kind of service points" says it in an error.
    std::span<const TCardOptionChoice> Choices = {};
    const char* ChoiceOf = "a kind of service points";
    // A number's bounds.
    int Min = 0, Max = 0;
};

// Every option, in the order help lists them (an option that another needs comes first).
const std::vector<TCardReportOption>& CardReportOptions();
// The option of the word (without "--"), or nullptr.
const TCardReportOption* FindCardReportOption(std::string_view word);
// The option's place for the entry, or nullptr when the entry has no such option.
const TCardOptionPlace* CardOptionPlace(const TCardReportOption& option, int entry);
// The entries that have the option, as "0, 1 and 12".
std::string CardOptionEntries(const TCardReportOption& option);
// The words of the options the entry has, as "--pos, --discount".
std::string CardOptionsOfEntry(int entry);

// The kinds of service points of the "--pos" option.
std::span<const TCardOptionChoice> CardPosChoices();
// The choice of the word (case ignored), or nullptr.
const TCardOptionChoice* FindCardPosChoice(std::string_view word);
// The words of the choices, as "all, own-emitent, …"; only those the window offers when
// `windowOnly`.
std::string CardPosChoiceWords(bool windowOnly);

// The choices of a Choice option, the one of the word (case ignored) or nullptr, and their
// words as "number, scheme" (only those the window offers when `windowOnly`).
std::span<const TCardOptionChoice> CardOptionChoices(const TCardReportOption& option);
const TCardOptionChoice* FindCardChoice(const TCardReportOption& option, std::string_view word);
std::string CardChoiceWords(const TCardReportOption& option, bool windowOnly);
// Reads the value of a Number option: a whole number within its bounds. Answers the error
// naming the text, or nothing.
std::string ReadCardNumber(const TCardReportOption& option, const std::string& text, int& value);

// Reads "FROM-TO": two numbers, FROM below TO, both within 0 and 100. Answers the error
// naming the text, or nothing.
std::string ReadPercentRange(const std::string& text, double& from, double& to);
