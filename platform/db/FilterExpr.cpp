/*
 * Parses a filter expression into a syntax tree, then compiles that tree against a set of fields
 * into a tree of evaluator objects that test one record row at a time. TFilterExpr::Parse keeps
 * its own copy of the text, and the Parser reads it one token ahead while recursive-descent
 * functions build Nodes for OR, AND, NOT, comparisons and IS NULL. The TFilterProgram constructor
 * runs a Compiler over that tree, binding each field name through the resolver to a zero-based
 * column and choosing an evaluator by the column kind. Matches then evaluates the compiled root
 * for one row. Both stages report errors by throwing EDatabaseError with the expression text and a
 * 1-based character position.
 */
#include "db/FilterExpr.h"

#include "db/Collation.h"
#include "db/Fields.h"
#include "rtl/Convert.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"
#include "rtl/Utf8.h"

#include <cmath>
#include <vector>

namespace db {

// ------------------------------------------------------------------ syntax tree

enum class TOp { Eq, Ne, Lt, Gt, Le, Ge };

// The kind decides which members matter: Or, And and Compare use left and right, Not and IsNull
// use only left, Field, Text and Number use text, and Number and Boolean also fill number or
// boolean.
struct TFilterExpr::Node {
    enum Kind { Or, And, Not, Compare, IsNull, Field, Text, Number, Boolean, Null } kind;
    TOp op = TOp::Eq;
    bool negate = false;       // IS NOT NULL
    std::string text;          // field name, text constant, number as written
    double number = 0;
    bool boolean = false;
    std::size_t position = 0;  // 1-based character position in the expression
    std::unique_ptr<Node> left, right;
};

// Defaulted here, where Node is a complete type, so the tree built by Parse can be destroyed.
TFilterExpr::~TFilterExpr() = default;

namespace {

using Node = TFilterExpr::Node;

// For Text the text has its quotes removed and doubled quotes undone; for a bracketed Name it
// holds the name without the brackets.
struct Token {
    enum Kind { End, Name, Text, Number, LParen, RParen, Op } kind = End;
    std::string text;
    std::size_t position = 0;
};

class Parser {
public:
    // Reading the first token here means tok_ always holds the current, not yet consumed token; s_
    // is only a view, so the text must outlive the parser.
    explicit Parser(std::string_view text) : s_(text) { Advance(); }

    // The whole text must form one OR expression; a leftover token, as in "A = 1 B", fails at B.
    std::unique_ptr<Node> ParseAll() {
        auto n = ParseOr();
        if (tok_.kind != Token::End) Fail("unexpected \"" + tok_.text + "\"", tok_.position);
        return n;
    }

private:
    [[noreturn]] void Fail(const std::string& what, std::size_t position) const {
        throw EDatabaseError("Filter expression \"" + std::string(s_) + "\": " + what + " at position " +
                             std::to_string(position));
    }

    // Counts the UTF-8 characters before the byte offset, so after a two-byte "é" byte offset 2 is
    // character position 2.
    std::size_t CharPos(std::size_t byte) const { return rtl::Utf8Length(s_.substr(0, byte)) + 1; }

    // Skips spaces and every control byte (any byte up to the space character), then classifies
    // the token by its first character.
    void Advance() {
        while (pos_ < s_.size() && static_cast<unsigned char>(s_[pos_]) <= ' ') ++pos_;
        // Resetting gives kind End at the end of the text, with the position just past the last
        // character.
        tok_ = Token{};
        tok_.position = CharPos(pos_);
        if (pos_ >= s_.size()) return;
        const char c = s_[pos_];
        if (c == '(' || c == ')') {
            tok_.kind = c == '(' ? Token::LParen : Token::RParen;
            tok_.text = c;
            ++pos_;
        } else if (c == '\'') {
            tok_.kind = Token::Text;
            const std::size_t start = pos_++;
            for (;;) {
                if (pos_ >= s_.size()) Fail("the text is not closed", CharPos(start));
                if (s_[pos_] == '\'') {
                    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
                        tok_.text += '\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                tok_.text += s_[pos_++];
            }
        } else if (c == '[') {
            tok_.kind = Token::Name;
            const std::size_t start = pos_;
            const auto close = s_.find(']', pos_);
            if (close == std::string_view::npos) Fail("the field name is not closed", CharPos(start));
            tok_.text = std::string(s_.substr(pos_ + 1, close - pos_ - 1));
            pos_ = close + 1;
        } else if (c == '=' || c == '<' || c == '>') {
            tok_.kind = Token::Op;
            tok_.text = c;
            ++pos_;
            if (pos_ < s_.size() && ((c == '<' && (s_[pos_] == '>' || s_[pos_] == '=')) || (c == '>' && s_[pos_] == '='))) tok_.text += s_[pos_++];
        } else if ((c >= '0' && c <= '9') || (c == '.' && pos_ + 1 < s_.size() && s_[pos_ + 1] >= '0' && s_[pos_ + 1] <= '9') ||
                   (c == '-' && pos_ + 1 < s_.size() && ((s_[pos_ + 1] >= '0' && s_[pos_ + 1] <= '9') || s_[pos_ + 1] == '.'))) {
            // A number starts with a digit, a "." before a digit, or a "-" before a digit or ".";
            // any other "-" is an unexpected character.
            tok_.kind = Token::Number;
            const std::size_t start = pos_;
            if (c == '-') ++pos_;
            while (pos_ < s_.size() && ((s_[pos_] >= '0' && s_[pos_] <= '9') || s_[pos_] == '.')) ++pos_;
            // The exponent is taken only when digits follow the optional sign, so "2e5" is one
            // number while "2ex" is the number 2 followed by the name "ex".
            if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
                std::size_t e = pos_ + 1;
                if (e < s_.size() && (s_[e] == '+' || s_[e] == '-')) ++e;
                if (e < s_.size() && s_[e] >= '0' && s_[e] <= '9') {
                    pos_ = e;
                    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
                }
            }
            // Kept as written; the digit and dot loop also accepts texts such as "1.2.3", which
            // the conversion in ParseOperand then refuses.
            tok_.text = std::string(s_.substr(start, pos_ - start));
        } else if (IsNameChar(c)) {
            // A leading digit was already taken as a number above, so a bare name starts with a
            // letter, "_", "$", "#", "." or a byte of a multi-byte UTF-8 character.
            tok_.kind = Token::Name;
            const std::size_t start = pos_;
            while (pos_ < s_.size() && IsNameChar(s_[pos_])) ++pos_;
            tok_.text = std::string(s_.substr(start, pos_ - start));
        } else {
            // Utf8Next steps over one whole UTF-8 character, so the message quotes it complete
            // rather than a single byte.
            std::size_t p = pos_;
            rtl::Utf8Next(s_, p);
            Fail("unexpected \"" + std::string(s_.substr(pos_, p - pos_)) + "\"", CharPos(pos_));
        }
    }

    // Bytes of 0x80 and above count as name characters so that UTF-8 field names stay one token.
    static bool IsNameChar(char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
               c == '#' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
    }

    // Keywords are matched without regard to case, so "and", "And" and "AND" are the same word.
    bool IsWord(const char* word) const { return tok_.kind == Token::Name && rtl::SameText(tok_.text, word); }

    std::unique_ptr<Node> Make(Node::Kind kind, std::size_t position) {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->position = position;
        return n;
    }

    // Each parenthesis, NOT and link of an AND or OR chain is a level of the tree, which
    // is read, evaluated and freed recursively: past any real filter the text is refused
    // before the stack runs out. A chain gives its levels back when it ends.
    static constexpr int kMaxDepth = 200;
    // The level is counted both in depth_ and in the caller's TLevels, which gives it back when
    // that function returns.
    void Deeper(int& levels) {
        if (depth_ >= kMaxDepth) Fail("nested deeper than " + std::to_string(kMaxDepth) + " levels", tok_.position);
        ++depth_;
        ++levels;
    }
    // Restores depth_ by the levels one function took, on every way out of it.
    struct TLevels {
        Parser& p;
        int n = 0;
        ~TLevels() { p.depth_ -= n; }
    };

    // Builds a left-leaning chain: "a OR b OR c" gives Or(Or(a, b), c). OR binds looser than AND,
    // since each side is a whole AND chain.
    std::unique_ptr<Node> ParseOr() {
        auto left = ParseAnd();
        // Created after the left operand, so only the links of this chain count against the limit
        // here.
        TLevels levels{*this};
        while (IsWord("OR")) {
            Deeper(levels.n);
            auto n = Make(Node::Or, tok_.position);
            Advance();
            n->left = std::move(left);
            n->right = ParseAnd();
            left = std::move(n);
        }
        return left;
    }

    // Same scheme as ParseOr one level tighter: "a AND b OR c" groups as (a AND b) OR c.
    std::unique_ptr<Node> ParseAnd() {
        auto left = ParseNot();
        TLevels levels{*this};
        while (IsWord("AND")) {
            Deeper(levels.n);
            auto n = Make(Node::And, tok_.position);
            Advance();
            n->left = std::move(left);
            n->right = ParseNot();
            left = std::move(n);
        }
        return left;
    }

    // NOT applies to the following NOT, parenthesis or comparison, so "NOT a = 1" negates the
    // whole comparison; parentheses leave no node of their own in the tree.
    std::unique_ptr<Node> ParseNot() {
        TLevels levels{*this};
        if (IsWord("NOT") || tok_.kind == Token::LParen) Deeper(levels.n);
        if (IsWord("NOT")) {
            auto n = Make(Node::Not, tok_.position);
            Advance();
            n->left = ParseNot();
            return n;
        }
        if (tok_.kind == Token::LParen) {
            const std::size_t open = tok_.position;
            Advance();
            auto inner = ParseOr();
            // Names the position of the unmatched "(" and reports the error at the token found
            // instead of ")".
            if (tok_.kind != Token::RParen) Fail("\")\" expected for the \"(\" at position " + std::to_string(open), tok_.position);
            Advance();
            return inner;
        }
        return ParseComparison();
    }

    // Accepts "operand IS [NOT] NULL", "operand op operand", or a lone field or TRUE/FALSE as a
    // condition; a lone number or text is refused, and "a = b = c" fails in ParseAll at the second
    // "=".
    std::unique_ptr<Node> ParseComparison() {
        auto left = ParseOperand();
        if (IsWord("IS")) {
            auto n = Make(Node::IsNull, tok_.position);
            Advance();
            if (IsWord("NOT")) {
                n->negate = true;
                Advance();
            }
            if (!IsWord("NULL")) Fail("NULL expected", tok_.position);
            Advance();
            n->left = std::move(left);
            return n;
        }
        if (tok_.kind != Token::Op) {
            // A lone field is accepted here; the compiler later refuses it unless it is a Boolean
            // field.
            if (left->kind == Node::Field || left->kind == Node::Boolean) return left;
            Fail(tok_.kind == Token::End ? std::string("a comparison expected at the end") : "a comparison expected",
                 tok_.position);
        }
        auto n = Make(Node::Compare, tok_.position);
        // This reference into tok_ is valid only until Advance overwrites tok_, so the operator is
        // decoded first.
        const std::string& op = tok_.text;
        // Op tokens only take the six forms, so the final ">=" branch is reached only by ">=".
        n->op = op == "=" ? TOp::Eq : op == "<>" ? TOp::Ne : op == "<" ? TOp::Lt : op == ">" ? TOp::Gt : op == "<=" ? TOp::Le : TOp::Ge;
        Advance();
        n->left = std::move(left);
        n->right = ParseOperand();
        // "= NULL" and "<> NULL" mean IS NULL and IS NOT NULL.
        if (n->right->kind == Node::Null || n->left->kind == Node::Null) {
            // "NULL < 1" and the like are refused, since only equality has an IS NULL meaning.
            if (n->op != TOp::Eq && n->op != TOp::Ne) Fail("NULL can only be compared with = or <>", n->position);
            auto isNull = Make(Node::IsNull, n->position);
            isNull->negate = n->op == TOp::Ne;
            // Keeps the non-NULL side; "NULL = NULL" keeps a Null node, which the compiler refuses
            // as not a field.
            isNull->left = n->right->kind == Node::Null ? std::move(n->left) : std::move(n->right);
            return isNull;
        }
        return n;
    }

    // Reads one field name or constant and consumes it; numbers are converted with invariant
    // settings, so "." is the decimal separator whatever the locale.
    std::unique_ptr<Node> ParseOperand() {
        std::unique_ptr<Node> n;
        switch (tok_.kind) {
        case Token::Text:
            n = Make(Node::Text, tok_.position);
            n->text = tok_.text;
            break;
        case Token::Number: {
            n = Make(Node::Number, tok_.position);
            n->text = tok_.text;
            double v;
            if (!rtl::TryStrToFloat(tok_.text, v, rtl::InvariantFormatSettings())) Fail("\"" + tok_.text + "\" is not a number", tok_.position);
            n->number = v;
            break;
        }
        case Token::Name:
            if (IsWord("NULL")) {
                n = Make(Node::Null, tok_.position);
            } else if (IsWord("TRUE") || IsWord("FALSE")) {
                n = Make(Node::Boolean, tok_.position);
                n->boolean = IsWord("TRUE");
            } else if (IsWord("AND") || IsWord("OR") || IsWord("NOT") || IsWord("IS")) {
                Fail("a field name or a value expected before \"" + tok_.text + "\"", tok_.position);
            } else {
                n = Make(Node::Field, tok_.position);
                n->text = tok_.text;
            }
            break;
        // Parentheses and operators cannot be operands, so "a = (1)" fails: parentheses group only
        // conditions.
        case Token::End: Fail("a field name or a value expected at the end", tok_.position);
        default: Fail("a field name or a value expected before \"" + tok_.text + "\"", tok_.position);
        }
        Advance();
        return n;
    }

    // Views the text owned by the TFilterExpr being built in Parse.
    std::string_view s_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    Token tok_;
};

}  // namespace

// The text is copied into the expression before the parser is built, because the parser keeps only
// a view of it; a parse error throws and the partial expression is freed.
std::shared_ptr<const TFilterExpr> TFilterExpr::Parse(std::string_view text) {
    auto expr = std::shared_ptr<TFilterExpr>(new TFilterExpr);
    expr->text_ = std::string(text);
    Parser parser(expr->text_);
    expr->root_ = parser.ParseAll();
    return expr;
}

// ------------------------------------------------------------------ compiled program

namespace {

// A value on one side of a comparison, bound once.
struct TOperand {
    enum Kind { Column, Const } kind = Const;
    int col = -1;
    TColumnKind colKind = TColumnKind::Var;
    bool isDate = false;
    // constants
    bool isText = false;
    double number = 0;
    std::string text;
    rtl::Variant var;
};

// Each evaluator answers for one row; every comparison with a null column value is false, whatever
// the operator, so only NOT or IS NULL can turn a null into a match.
struct TCompiled {
    virtual ~TCompiled() = default;
    virtual bool Eval(const TRecordStore& s, TRecordStore::Row r) const = 0;
};

// || and && short-circuit, so the right side is not evaluated when the left decides; Not uses only
// a.
struct TLogic : TCompiled {
    Node::Kind kind;
    std::unique_ptr<TCompiled> a, b;
    bool Eval(const TRecordStore& s, TRecordStore::Row r) const override {
        switch (kind) {
        case Node::Or: return a->Eval(s, r) || b->Eval(s, r);
        case Node::And: return a->Eval(s, r) && b->Eval(s, r);
        default: return !a->Eval(s, r);
        }
    }
};

struct TConstant : TCompiled {
    bool value;
    bool Eval(const TRecordStore&, TRecordStore::Row) const override { return value; }
};

// True for a null value unless negate is set, then true only for a non-null one.
struct TNullTest : TCompiled {
    int col;
    bool negate;
    bool Eval(const TRecordStore& s, TRecordStore::Row r) const override { return s.IsNull(r, col) != negate; }
};

// A null value counts as false and any non-zero integer as true.
struct TBoolColumn : TCompiled {
    int col;
    bool Eval(const TRecordStore& s, TRecordStore::Row r) const override { return !s.IsNull(r, col) && s.Int(r, col) != 0; }
};

// Turns a three-way result (negative, zero, positive) into the answer for the operator.
bool Apply(TOp op, int c) {
    switch (op) {
    case TOp::Eq: return c == 0;
    case TOp::Ne: return c != 0;
    case TOp::Lt: return c < 0;
    case TOp::Gt: return c > 0;
    case TOp::Le: return c <= 0;
    default: return c >= 0;
    }
}

// Texts: equality exact (or with case folded), order by the collation.
bool ApplyTexts(TOp op, std::string_view a, std::string_view b, bool ignoreCase) {
    if (op == TOp::Eq) return SameTexts(a, b, ignoreCase);
    if (op == TOp::Ne) return !SameTexts(a, b, ignoreCase);
    // Ordering follows the sign returned by the collation for the two texts.
    return Apply(op, CollateTexts(a, b, ignoreCase));
}

// Uses only "<", so a NaN against any value gives 0 and compares as equal.
template <class T>
int Cmp(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A column against a number (integer and float columns, dates as numbers of days).
struct TNumberCompare : TCompiled {
    // Zero-based column; value is already converted at compile time, dates to their TDateTime
    // value.
    int col;
    bool isInt;
    TOp op;
    double value;
    // Integer columns are widened to double, so both kinds compare through the same path.
    bool Eval(const TRecordStore& s, TRecordStore::Row r) const override {
        if (s.IsNull(r, col)) return false;
        const double v = isInt ? static_cast<double>(s.Int(r, col)) : s.Float(r, col);
        return Apply(op, Cmp(v, value));
    }
};

// A text column against a text; "=" with a trailing "*" compares prefixes.
struct TTextCompare : TCompiled {
    int col;
    TOp op;
    std::string value;
    bool ignoreCase;
    bool prefix;
    // value has its trailing "*" already removed; with prefix set, "<>" means the text does not
    // start with value. Ordering operators never get prefix.
    bool Eval(const TRecordStore& s, TRecordStore::Row r) const override {
        if (s.IsNull(r, col)) return false;
        const std::string_view v = s.Text(r, col);
        if (prefix) {
            const bool starts = StartsWithText(v, value, ignoreCase);
            return op == TOp::Eq ? starts : !starts;
        }
        return ApplyTexts(op, v, value, ignoreCase);
    }
};

// Compares through the variant rules; an unordered result (vrNotEqual) satisfies only "<>".
struct TVarCompare : TCompiled {
    int col;
    TOp op;
    rtl::Variant value;
    bool ignoreCase;
    bool Eval(const TRecordStore& s, TRecordStore::Row r) const override {
        if (s.IsNull(r, col)) return false;
        const auto rel = rtl::VarCompareValue(s.Var(r, col), value, ignoreCase);
        if (rel == rtl::TVariantRelationship::vrNotEqual) return op == TOp::Ne;
        return Apply(op, rel == rtl::TVariantRelationship::vrLessThan ? -1 : rel == rtl::TVariantRelationship::vrGreaterThan ? 1 : 0);
    }
};

// Two columns.
struct TColumnsCompare : TCompiled {
    int a, b;
    TColumnKind ka, kb;
    TOp op;
    bool ignoreCase;
    // Int and Float are read directly; any other kind is read as a variant and converted to
    // double.
    double Num(const TRecordStore& s, TRecordStore::Row r, int c, TColumnKind k) const {
        return k == TColumnKind::Int ? static_cast<double>(s.Int(r, c)) : k == TColumnKind::Float ? s.Float(r, c) : s.Var(r, c).AsDouble();
    }
    bool Eval(const TRecordStore& s, TRecordStore::Row r) const override {
        if (s.IsNull(r, a) || s.IsNull(r, b)) return false;
        if (ka == TColumnKind::Text && kb == TColumnKind::Text) return ApplyTexts(op, s.Text(r, a), s.Text(r, b), ignoreCase);
        // When only one side is text, the number is turned into text with FloatToStr and both are
        // compared as texts, so 10 against '9' orders as texts, not as numbers.
        if (ka == TColumnKind::Text || kb == TColumnKind::Text) {
            const std::string x = ka == TColumnKind::Text ? std::string(s.Text(r, a)) : rtl::FloatToStr(Num(s, r, a, ka));
            const std::string y = kb == TColumnKind::Text ? std::string(s.Text(r, b)) : rtl::FloatToStr(Num(s, r, b, kb));
            return ApplyTexts(op, x, y, ignoreCase);
        }
        return Apply(op, Cmp(Num(s, r, a, ka), Num(s, r, b, kb)));
    }
};

// Swapping the sides of a comparison: "5 < a" becomes "a > 5"; = and <> stay as they are.
TOp Mirror(TOp op) {
    switch (op) {
    case TOp::Lt: return TOp::Gt;
    case TOp::Gt: return TOp::Lt;
    case TOp::Le: return TOp::Ge;
    case TOp::Ge: return TOp::Le;
    default: return op;
    }
}

bool IsDateType(TFieldType t) {
    return t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime || t == TFieldType::ftTimeStamp;
}

// Holds references to the expression and the resolver, which must outlive the Compiler; it is used
// only inside the TFilterProgram constructor.
class Compiler {
public:
    Compiler(const TFilterExpr& e, const TFilterProgram::TResolver& r, TFilterOptions o) : expr_(e), resolve_(r), options_(o) {}

    // Recursion depth follows the tree depth, which the parser already bounds.
    std::unique_ptr<TCompiled> Compile(const Node& n) {
        switch (n.kind) {
        case Node::Or:
        case Node::And:
        case Node::Not: {
            auto l = std::make_unique<TLogic>();
            l->kind = n.kind;
            l->a = Compile(*n.left);
            // A Not node has no right side, so b stays empty.
            if (n.right) l->b = Compile(*n.right);
            return l;
        }
        case Node::Boolean: {
            auto c = std::make_unique<TConstant>();
            c->value = n.boolean;
            return c;
        }
        case Node::Field: {
            TField* f = Bind(n);
            if (f->DataType() != TFieldType::ftBoolean)
                Fail("the field \"" + n.text + "\" is not a Boolean field and needs a comparison", n.position);
            auto c = std::make_unique<TBoolColumn>();
            // FieldNo is 1-based while the store's columns are 0-based.
            c->col = f->FieldNo() - 1;
            return c;
        }
        case Node::IsNull: {
            if (n.left->kind != Node::Field) Fail("IS NULL needs a field", n.position);
            auto c = std::make_unique<TNullTest>();
            c->col = Bind(*n.left)->FieldNo() - 1;
            c->negate = n.negate;
            return c;
        }
        case Node::Compare: return CompileCompare(n);
        default: Fail("a condition expected", n.position);
        }
    }

private:
    [[noreturn]] void Fail(const std::string& what, std::size_t position) const {
        throw EDatabaseError("Filter expression \"" + expr_.Text() + "\": " + what + " at position " + std::to_string(position));
    }

    // Unknown names and fields with no stored column are refused with the node's position.
    TField* Bind(const Node& n) {
        TField* f = resolve_(n.text);
        if (!f) Fail("unknown field \"" + n.text + "\"", n.position);
        if (f->FieldNo() <= 0) Fail("the field \"" + n.text + "\" is not stored and cannot be filtered on", n.position);
        return f;
    }

    // Puts the field on the left when it can, mirroring the operator if the field was written on
    // the right.
    std::unique_ptr<TCompiled> CompileCompare(const Node& n) {
        const Node* field = n.left->kind == Node::Field ? n.left.get() : nullptr;
        const Node* other = field ? n.right.get() : n.left.get();
        TOp op = n.op;
        if (!field) {
            if (n.right->kind != Node::Field) {
                // Two constants: decided now.
                auto c = std::make_unique<TConstant>();
                // Two constants are compared as texts when either is text, otherwise as numbers:
                // "1 < 2" becomes a constant true and "'abc' = 1" compares 'abc' with '1'.
                const bool texts = n.left->kind == Node::Text || n.right->kind == Node::Text;
                c->value = texts ? ApplyTexts(op, ConstText(*n.left), ConstText(*n.right), (options_ & foCaseInsensitive) != 0)
                                 : Apply(op, Cmp(ConstNumber(*n.left), ConstNumber(*n.right)));
                return c;
            }
            field = n.right.get();
            other = n.left.get();
            op = Mirror(op);
        }
        TField* f = Bind(*field);
        const int col = f->FieldNo() - 1;
        const bool ci = (options_ & foCaseInsensitive) != 0;
        // Columns a and b keep the written order, so the written operator n.op is used, not a
        // mirrored one.
        if (other->kind == Node::Field) {
            TField* g = Bind(*other);
            auto c = std::make_unique<TColumnsCompare>();
            const bool swapped = field != n.left.get();
            c->a = swapped ? g->FieldNo() - 1 : col;
            c->b = swapped ? col : g->FieldNo() - 1;
            c->ka = KindOf(swapped ? g : f);
            c->kb = KindOf(swapped ? f : g);
            c->op = n.op;
            c->ignoreCase = ci;
            return c;
        }
        // The evaluator and the conversion of the constant are chosen by the column kind.
        switch (KindOf(f)) {
        case TColumnKind::Int:
        case TColumnKind::Float: {
            auto c = std::make_unique<TNumberCompare>();
            c->col = col;
            c->isInt = KindOf(f) == TColumnKind::Int;
            c->op = op;
            // A text constant against a numeric column is tried as a date/time for date-type
            // fields, then as a number in the default format settings, then in the invariant ones.
            if (other->kind == Node::Text) {
                double v;
                rtl::TDateTime d;
                if (IsDateType(f->DataType()) && rtl::TryStrToDateTime(other->text, d)) v = d.Value();
                else if (rtl::TryStrToFloat(other->text, v) || rtl::TryStrToFloat(other->text, v, rtl::InvariantFormatSettings())) {
                } else
                    Fail("'" + other->text + "' is not a valid value for the field \"" + f->FieldName() + "\"", other->position);
                c->value = v;
            } else {
                c->value = ConstNumber(*other);
            }
            return c;
        }
        case TColumnKind::Text: {
            auto c = std::make_unique<TTextCompare>();
            c->col = col;
            c->op = op;
            c->ignoreCase = ci;
            c->value = ConstText(*other);
            c->prefix = false;
            // '=' or '<>' with a text constant ending in "*" compares prefixes unless
            // foNoPartialCompare is set: Name = 'Sm*' matches names starting with "Sm".
            if ((op == TOp::Eq || op == TOp::Ne) && other->kind == Node::Text && !(options_ & foNoPartialCompare) &&
                !c->value.empty() && c->value.back() == '*') {
                c->value.pop_back();
                c->prefix = true;
            }
            return c;
        }
        case TColumnKind::Var: {
            auto c = std::make_unique<TVarCompare>();
            c->col = col;
            c->op = op;
            c->ignoreCase = ci;
            // A text constant stays text; numbers and TRUE/FALSE become numeric variants, TRUE as
            // 1.
            c->value = other->kind == Node::Text ? rtl::Variant(other->text) : rtl::Variant(ConstNumber(*other));
            return c;
        }
        }
        // Reached only when the column kind matches none of the cases above.
        Fail("cannot compare", n.position);
    }

    static TColumnKind KindOf(const TField* f) { return ColumnKindOf(f->DataType()); }

    // A number keeps its written text, so 1.50 compares as the text "1.50", not "1.5".
    std::string ConstText(const Node& n) const {
        switch (n.kind) {
        case Node::Text: case Node::Number: return n.text;
        case Node::Boolean: return n.boolean ? "True" : "False";
        default: Fail("a value expected", n.position);
        }
    }

    // A text constant must read as a number in the default or the invariant format, otherwise
    // compiling fails.
    double ConstNumber(const Node& n) const {
        switch (n.kind) {
        case Node::Number: return n.number;
        case Node::Boolean: return n.boolean ? 1.0 : 0.0;
        case Node::Text: {
            double v;
            if (rtl::TryStrToFloat(n.text, v) || rtl::TryStrToFloat(n.text, v, rtl::InvariantFormatSettings())) return v;
            Fail("'" + n.text + "' is not a number", n.position);
        }
        default: Fail("a value expected", n.position);
        }
    }

    const TFilterExpr& expr_;
    const TFilterProgram::TResolver& resolve_;
    TFilterOptions options_;
};

}  // namespace

struct TFilterProgram::Impl {
    std::unique_ptr<TCompiled> root;
};

// Any binding or type error throws from Compile, so no program is built; the resolver is used only
// during this constructor.
TFilterProgram::TFilterProgram(const TFilterExpr& expr, const TResolver& resolve, TFilterOptions options)
    : impl_(std::make_unique<Impl>()) {
    Compiler compiler(expr, resolve, options);
    impl_->root = compiler.Compile(expr.Root());
}

TFilterProgram::~TFilterProgram() = default;
// Move operations are defaulted here, where Impl is a complete type.
TFilterProgram::TFilterProgram(TFilterProgram&&) noexcept = default;
TFilterProgram& TFilterProgram::operator=(TFilterProgram&&) noexcept = default;

// Evaluates the compiled tree for the one row; all binding and conversion of constants were done
// at construction.
bool TFilterProgram::Matches(const TRecordStore& store, TRecordStore::Row row) const { return impl_->root->Eval(store, row); }

}  // namespace db
