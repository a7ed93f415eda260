/*
 * Parses formula text into a tree of TFormulaNode by recursive descent, one method per precedence
 * level, with comparison the loosest. The constructor checks the length and tokenises the whole
 * text up front; Parse then walks tokens_ with pos_ and fails if any token is left over. Each
 * binary level loops, so chains such as 1+2+3 build a left-leaning tree without recursion. Only
 * signs, parentheses and function calls recurse, and each holds one TNested guard, so depth_
 * bounds the stack.
 */
#include "xl/FormulaTree.h"

#include "rtl/Exceptions.h"

namespace xl {

namespace {

using TNode = TFormulaNode;
using TPtr = std::unique_ptr<TFormulaNode>;

// The spreadsheet program keeps formulas of up to 8192 characters; nesting (parentheses,
// functions, signs) is held to a depth the parser and the tree's walkers can follow on any
// thread's stack.
constexpr std::size_t kMaxFormulaLength = 8192;
constexpr int kMaxNesting = 255;

// Recursive descent in the spreadsheet's precedence: comparison, "&", "+ -", "* /", "^",
// unary sign, "%".
class TParser {
public:
    // text_ is a view of the caller's text; ParseFormula uses the parser only within its own call.
    TParser(std::string_view text) : text_(text) {
        if (text.size() > kMaxFormulaLength)
            throw rtl::EConvertError("\"=" + std::string(text.substr(0, 40)) + "…\" is not a valid formula: longer than " +
                                     std::to_string(kMaxFormulaLength) + " characters");
        tokens_ = TokenizeFormula(text);
    }

    TPtr Parse() {
        TPtr node = Comparison();
        // Trailing tokens are errors: "1 2" fails with unexpected "2".
        if (pos_ != tokens_.size()) Fail("unexpected \"" + tokens_[pos_].Text + "\"");
        return node;
    }

private:
    [[noreturn]] void Fail(const std::string& why) const {
        throw rtl::EConvertError("\"=" + std::string(text_) + "\" is not a valid formula: " + why);
    }
    bool IsOp(std::initializer_list<const char*> ops) const {
        if (pos_ >= tokens_.size() || tokens_[pos_].Kind != TTokenKind::Op) return false;
        for (const char* op : ops)
            if (tokens_[pos_].Text == op) return true;
        return false;
    }
    TPtr Binary(std::string op, TPtr a, TPtr b) {
        auto n = std::make_unique<TNode>();
        n->Kind = TNode::TKind::Binary;
        n->Text = std::move(op);
        n->Args.push_back(std::move(a));
        n->Args.push_back(std::move(b));
        return n;
    }
    // next is the member parser of the next tighter level, called through a pointer to member.
    template <class Next>
    TPtr Level(std::initializer_list<const char*> ops, Next next) {
        TPtr left = (this->*next)();
        while (IsOp(ops)) {
            std::string op = tokens_[pos_++].Text;
            // Operators of one level associate to the left: "8-2-1" becomes ((8-2)-1).
            left = Binary(op, std::move(left), (this->*next)());
        }
        return left;
    }
    TPtr Comparison() { return Level({"=", "<>", "<", ">", "<=", ">="}, &TParser::Concat); }
    TPtr Concat() { return Level({"&"}, &TParser::Additive); }
    TPtr Additive() { return Level({"+", "-"}, &TParser::Multiplicative); }
    TPtr Multiplicative() { return Level({"*", "/"}, &TParser::Power); }
    // Power takes its operands from Unary, so a sign binds tighter than "^": "-2^2" parses as
    // (-2)^2.
    TPtr Power() { return Level({"^"}, &TParser::Unary); }
    // One level deeper for the life of the object.
    class TNested {
    public:
        // The constructor fails past kMaxNesting. The destructor lowers depth_ again on return and
        // during unwinding.
        explicit TNested(TParser& p) : p_(p) {
            if (++p_.depth_ > kMaxNesting) p_.Fail("nested deeper than " + std::to_string(kMaxNesting) + " levels");
        }
        ~TNested() { --p_.depth_; }
        TNested(const TNested&) = delete;
        TNested& operator=(const TNested&) = delete;

    private:
        TParser& p_;
    };
    TPtr Unary() {
        // Each sign is its own node and recursion level, so "--1" becomes Unary(-, Unary(-, 1)).
        if (IsOp({"-", "+"})) {
            TNested level(*this);
            auto n = std::make_unique<TNode>();
            n->Kind = TNode::TKind::Unary;
            n->Text = tokens_[pos_++].Text;
            n->Args.push_back(Unary());
            return n;
        }
        return Postfix();
    }
    TPtr Postfix() {
        TPtr p = Primary();
        // "%" is postfix and may repeat: "5%%" wraps the number twice.
        while (IsOp({"%"})) {
            ++pos_;
            auto n = std::make_unique<TNode>();
            n->Kind = TNode::TKind::Percent;
            n->Args.push_back(std::move(p));
            p = std::move(n);
        }
        return p;
    }
    TPtr Primary() {
        if (pos_ >= tokens_.size()) Fail("an operand is missing");
        const TFormulaToken& t = tokens_[pos_++];
        auto n = std::make_unique<TNode>();
        switch (t.Kind) {
            case TTokenKind::Number: n->Kind = TNode::TKind::Number; n->Number = t.Number; return n;
            case TTokenKind::String: n->Kind = TNode::TKind::String; n->Text = t.Text; return n;
            case TTokenKind::Bool: n->Kind = TNode::TKind::Bool; n->Number = t.Number; return n;
            case TTokenKind::Error: n->Kind = TNode::TKind::Error; n->Text = t.Text; return n;
            case TTokenKind::Ref: n->Kind = TNode::TKind::Ref; n->Ref = t.Ref; return n;
            case TTokenKind::Name: n->Kind = TNode::TKind::Name; n->Text = t.Text; return n;
            case TTokenKind::LParen: {
                TNested level(*this);
                // Parentheses stay in the tree as Paren nodes rather than being dropped.
                n->Kind = TNode::TKind::Paren;
                n->Args.push_back(Comparison());
                Expect(TTokenKind::RParen, "\")\" is missing");
                return n;
            }
            case TTokenKind::Func: {
                TNested level(*this);
                n->Kind = TNode::TKind::Func;
                n->Text = t.Text;
                Expect(TTokenKind::LParen, "\"(\" is missing");
                // "F()" gives a Func node with no arguments. A trailing comma as in "F(1,)" fails,
                // because no operand starts at ")".
                if (pos_ < tokens_.size() && tokens_[pos_].Kind == TTokenKind::RParen) {
                    ++pos_;
                    return n;
                }
                for (;;) {
                    n->Args.push_back(Comparison());
                    if (pos_ < tokens_.size() && tokens_[pos_].Kind == TTokenKind::Comma) {
                        ++pos_;
                        continue;
                    }
                    Expect(TTokenKind::RParen, "\")\" is missing");
                    return n;
                }
            }
            // Operators, ")" and "," cannot start an operand.
            default: Fail("unexpected \"" + t.Text + "\"");
        }
    }
    void Expect(TTokenKind kind, const char* why) {
        if (pos_ >= tokens_.size() || tokens_[pos_].Kind != kind) Fail(why);
        ++pos_;
    }

    std::string_view text_;
    std::vector<TFormulaToken> tokens_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace

std::unique_ptr<TFormulaNode> ParseFormula(std::string_view formula) { return TParser(formula).Parse(); }

}  // namespace xl
