// platform/vplx/run/src/script_syntax.cpp - lexer and parser of one script
// line, and the quoting of texts that mirrors the lexer's escapes.
#include "script_syntax.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vplx::run {
namespace {

struct Token {
    enum class Kind { End, Ident, Literal, Punct };
    Kind kind = Kind::End;
    std::string text;  // identifier or punctuation
    Literal literal;
    std::size_t column = 0;
};

bool isIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentChar(char c) { return isIdentStart(c) || isDigit(c); }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class Lexer {
public:
    explicit Lexer(const std::string& line) : s_(line) {}

    std::vector<Token> run() {
        std::vector<Token> out;
        for (;;) {
            while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r'))
                ++pos_;
            Token t;
            t.column = pos_ + 1;
            if (pos_ >= s_.size() || s_[pos_] == '#') {
                out.push_back(t);
                return out;
            }
            char c = s_[pos_];
            if (c == '"') {
                t.kind = Token::Kind::Literal;
                t.literal.kind = Literal::Kind::Text;
                t.literal.text = readText();
            } else if (isDigit(c) || c == '-' ||
                       (c == '.' && pos_ + 1 < s_.size() && isDigit(s_[pos_ + 1]))) {
                t.kind = Token::Kind::Literal;
                t.literal = readNumber();
            } else if (isIdentStart(c)) {
                std::size_t start = pos_;
                while (pos_ < s_.size() && isIdentChar(s_[pos_])) ++pos_;
                t.text = s_.substr(start, pos_ - start);
                if (t.text == "true" || t.text == "false") {
                    t.kind = Token::Kind::Literal;
                    t.literal.kind = Literal::Kind::Logical;
                    t.literal.logical = t.text == "true";
                } else if (t.text == "nan" || t.text == "inf") {
                    t.kind = Token::Kind::Literal;
                    t.literal.kind = Literal::Kind::Number;
                    t.literal.number = t.text == "nan" ? std::numeric_limits<double>::quiet_NaN()
                                                       : std::numeric_limits<double>::infinity();
                } else {
                    t.kind = Token::Kind::Ident;
                }
            } else if (c == '@' && pos_ + 1 < s_.size() && isIdentStart(s_[pos_ + 1])) {
                // @name: a handle of the host function name
                std::size_t start = ++pos_;
                while (pos_ < s_.size() && isIdentChar(s_[pos_])) ++pos_;
                t.kind = Token::Kind::Literal;
                t.literal.kind = Literal::Kind::FunctionHandle;
                t.literal.text = s_.substr(start, pos_ - start);
            } else if ((c == '=' || c == '!') && pos_ + 1 < s_.size() && s_[pos_ + 1] == '=') {
                t.kind = Token::Kind::Punct;
                t.text = s_.substr(pos_, 2);
                pos_ += 2;
            } else if (c == '=' || c == '.' || c == ',' || c == '(' || c == ')' || c == '[' ||
                       c == ']' || c == ':') {
                t.kind = Token::Kind::Punct;
                t.text = std::string(1, c);
                ++pos_;
            } else {
                throw ScriptError("unexpected character '" + std::string(1, c) + "' at column " +
                                  std::to_string(pos_ + 1));
            }
            out.push_back(std::move(t));
        }
    }

private:
    std::string readText() {
        std::size_t start = pos_++;
        std::string text;
        for (;;) {
            if (pos_ >= s_.size())
                throw ScriptError("unterminated text starting at column " + std::to_string(start + 1));
            char c = s_[pos_++];
            if (c == '"') return text;
            if (c != '\\') {
                text += c;
                continue;
            }
            if (pos_ >= s_.size())
                throw ScriptError("unterminated text starting at column " + std::to_string(start + 1));
            char e = s_[pos_++];
            switch (e) {
            case '"': text += '"'; break;
            case '\\': text += '\\'; break;
            case 'n': text += '\n'; break;
            case '0': text += '\0'; break;
            case 'x': {
                int hi = pos_ < s_.size() ? hexValue(s_[pos_]) : -1;
                int lo = pos_ + 1 < s_.size() ? hexValue(s_[pos_ + 1]) : -1;
                if (hi < 0 || lo < 0)
                    throw ScriptError("bad escape '\\x' at column " + std::to_string(pos_ - 1) +
                                      ": \\x needs two hex digits");
                text += static_cast<char>(hi * 16 + lo);
                pos_ += 2;
                break;
            }
            default:
                throw ScriptError("bad escape '\\" + std::string(1, e) + "' at column " +
                                  std::to_string(pos_ - 1));
            }
        }
    }

    Literal readNumber() {
        std::size_t start = pos_;
        Literal lit;
        if (s_[pos_] == '-') {
            ++pos_;
            if (s_.compare(pos_, 3, "inf") == 0 || s_.compare(pos_, 3, "nan") == 0) {
                bool inf = s_[pos_] == 'i';
                pos_ += 3;
                if (pos_ < s_.size() && isIdentChar(s_[pos_]))
                    throw ScriptError("bad number at column " + std::to_string(start + 1));
                lit.kind = Literal::Kind::Number;
                lit.number = inf ? -std::numeric_limits<double>::infinity()
                                 : -std::numeric_limits<double>::quiet_NaN();
                return lit;
            }
            if (pos_ >= s_.size() || !(isDigit(s_[pos_]) || s_[pos_] == '.'))
                throw ScriptError("unexpected character '-' at column " + std::to_string(start + 1));
        }
        bool isFloat = false;
        std::size_t mantissaDigits = 0;
        for (; pos_ < s_.size() && isDigit(s_[pos_]); ++pos_) ++mantissaDigits;
        if (pos_ < s_.size() && s_[pos_] == '.') {
            isFloat = true;
            ++pos_;
            for (; pos_ < s_.size() && isDigit(s_[pos_]); ++pos_) ++mantissaDigits;
        }
        // "-." has no digit at all; it must not read as 0.
        if (mantissaDigits == 0) throw ScriptError("bad number at column " + std::to_string(start + 1));
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            isFloat = true;
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            std::size_t digits = pos_;
            while (pos_ < s_.size() && isDigit(s_[pos_])) ++pos_;
            if (digits == pos_)
                throw ScriptError("bad number at column " + std::to_string(start + 1));
        }
        if (pos_ < s_.size() && (isIdentChar(s_[pos_]) || s_[pos_] == '.'))
            throw ScriptError("bad number at column " + std::to_string(start + 1));
        std::string text = s_.substr(start, pos_ - start);
        errno = 0;
        if (isFloat) {
            lit.kind = Literal::Kind::Number;
            lit.number = std::strtod(text.c_str(), nullptr);
            // Overflow to +-inf is refused: a literal should mean what it says.
            if (errno == ERANGE && std::isinf(lit.number))
                throw ScriptError("number " + text + " out of range at column " +
                                  std::to_string(start + 1));
        } else {
            lit.kind = Literal::Kind::Integer;
            lit.integer = std::strtoll(text.c_str(), nullptr, 10);
            // Beyond 64 bits a whole number reads as a number, as print may
            // show a large double without an exponent.
            if (errno == ERANGE) {
                lit.kind = Literal::Kind::Number;
                lit.number = std::strtod(text.c_str(), nullptr);
            }
        }
        return lit;
    }

    const std::string& s_;
    std::size_t pos_ = 0;
};

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    Statement statement() {
        Statement st;
        if (atEnd()) return st;
        if (isIdent("print")) {
            ++i_;
            st.kind = Statement::Kind::Print;
            st.subject = expression();
        } else if (isIdent("delete")) {
            ++i_;
            st.kind = Statement::Kind::Delete;
            st.name = identifier("a variable name after 'delete'");
        } else if (isIdent("expect")) {
            ++i_;
            expectation(st);
        } else {
            simple(st);
        }
        if (!atEnd()) fail("unexpected " + describe(peek()));
        return st;
    }

private:
    // An assignment, a property set or a bare expression.
    void simple(Statement& st) {
        if (peek().kind == Token::Kind::Ident && isPunct("=", 1)) {
            st.kind = Statement::Kind::Assign;
            st.name = peek().text;
            i_ += 2;
            st.subject = expression();
            return;
        }
        ExprPtr e = expression();
        if (isPunct("=")) {
            ++i_;
            if (e->kind != Expr::Kind::Chain || e->segments.empty() || e->segments.back().isCall)
                fail("only a variable or a property can be assigned");
            st.kind = Statement::Kind::SetProperty;
            st.name = e->segments.back().name;
            e->segments.pop_back();
            st.subject = std::move(e);
            st.other = expression();
            return;
        }
        if (e->kind != Expr::Kind::Chain && e->kind != Expr::Kind::Builtin)
            fail("a statement must be a call, an assignment, print, expect or delete");
        st.kind = Statement::Kind::Eval;
        st.subject = std::move(e);
    }

    void expectation(Statement& st) {
        // "expect error" followed by a text or ':' is the error form; a
        // variable named error still compares as usual.
        if (isIdent("error") && (isPunct(":", 1) || isTextAt(1))) {
            ++i_;
            st.kind = Statement::Kind::ExpectError;
            if (peek().kind == Token::Kind::Literal) {
                st.hasMessage = true;
                st.message = peek().literal.text;
                ++i_;
            }
            if (!isPunct(":")) fail("expected ':' after expect error");
            ++i_;
            st.inner = std::make_unique<Statement>();
            if (isIdent("delete")) {
                ++i_;
                st.inner->kind = Statement::Kind::Delete;
                st.inner->name = identifier("a variable name after 'delete'");
                return;
            }
            simple(*st.inner);
            if (st.inner->kind == Statement::Kind::Assign)
                fail("expect error needs a call, a property set or delete, not an assignment");
            return;
        }
        st.subject = expression();
        if (isPunct("==") || isPunct("!=")) {
            st.kind = Statement::Kind::ExpectEqual;
            st.negated = peek().text == "!=";
            ++i_;
        } else if (isIdent("is")) {
            st.kind = Statement::Kind::ExpectSame;
            ++i_;
            if (isIdent("not")) {
                st.negated = true;
                ++i_;
            }
        } else {
            fail("expected '==', '!=', 'is' or 'is not' in expect");
        }
        st.other = expression();
    }

    ExprPtr expression() {
        // Nesting recurses; a malformed line must not exhaust the stack.
        if (depth_ >= kMaxDepth) fail("values nested too deeply");
        struct Nest {
            std::size_t& d;
            explicit Nest(std::size_t& depth) : d(depth) { ++d; }
            ~Nest() { --d; }
        } nest(depth_);
        auto e = std::make_unique<Expr>();
        const Token& t = peek();
        if (t.kind == Token::Kind::Literal) {
            e->kind = Expr::Kind::Literal;
            e->literal = t.literal;
            ++i_;
            return e;
        }
        if (isPunct("[")) {
            ++i_;
            e->kind = Expr::Kind::Array;
            if (isPunct("]")) {
                ++i_;
                return e;
            }
            for (;;) {
                e->items.push_back(expression());
                if (isPunct("]")) {
                    ++i_;
                    return e;
                }
                if (!isPunct(",")) fail("expected ',' or ']' in array");
                ++i_;
            }
        }
        if (t.kind != Token::Kind::Ident) fail("expected a value, found " + describe(t));
        e->head = t.text;
        ++i_;
        if (isPunct("(")) {
            if (e->head != "classof" && e->head != "make" && e->head != "applyStereotype" && e->head != "calls" &&
                e->head != "recordedInput" && e->head != "recordedOutputs")
                fail("unknown function '" + e->head + "'");
            e->kind = Expr::Kind::Builtin;
            ++i_;
            e->items = arguments();
        } else {
            e->kind = Expr::Kind::Chain;
        }
        while (isPunct(".")) {
            ++i_;
            Segment seg;
            seg.name = identifier("a name after '.'");
            if (isPunct("(")) {
                ++i_;
                seg.isCall = true;
                seg.args = arguments();
            }
            e->segments.push_back(std::move(seg));
        }
        return e;
    }

    // After '(' up to and including ')'.
    std::vector<ExprPtr> arguments() {
        std::vector<ExprPtr> args;
        if (isPunct(")")) {
            ++i_;
            return args;
        }
        for (;;) {
            args.push_back(expression());
            if (isPunct(")")) {
                ++i_;
                return args;
            }
            if (!isPunct(",")) fail("expected ',' or ')' in arguments");
            ++i_;
        }
    }

    std::string identifier(const char* what) {
        if (peek().kind != Token::Kind::Ident) fail(std::string("expected ") + what);
        return t_[i_++].text;
    }

    const Token& peek(std::size_t ahead = 0) const {
        std::size_t k = i_ + ahead;
        return k < t_.size() ? t_[k] : t_.back();
    }
    bool atEnd() const { return peek().kind == Token::Kind::End; }
    bool isIdent(const char* word, std::size_t ahead = 0) const {
        return peek(ahead).kind == Token::Kind::Ident && peek(ahead).text == word;
    }
    bool isPunct(const char* p, std::size_t ahead = 0) const {
        return peek(ahead).kind == Token::Kind::Punct && peek(ahead).text == p;
    }
    bool isTextAt(std::size_t ahead) const {
        return peek(ahead).kind == Token::Kind::Literal &&
               peek(ahead).literal.kind == Literal::Kind::Text;
    }
    static std::string describe(const Token& t) {
        switch (t.kind) {
        case Token::Kind::End: return "end of line";
        case Token::Kind::Ident: return "'" + t.text + "'";
        case Token::Kind::Punct: return "'" + t.text + "'";
        case Token::Kind::Literal: return "literal";
        }
        return "token";
    }
    [[noreturn]] void fail(const std::string& message) const {
        throw ScriptError(message + " at column " + std::to_string(peek().column));
    }

    static constexpr std::size_t kMaxDepth = 200;
    std::vector<Token> t_;
    std::size_t i_ = 0;
    std::size_t depth_ = 0;
};

}  // namespace

Statement parseLine(const std::string& line) {
    return Parser(Lexer(line).run()).statement();
}

std::string quoteText(const std::string& text) {
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == 0) out += "\\0";
        else if (c < 0x20 || c >= 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else out += static_cast<char>(c);
    }
    return out + "\"";
}

}  // namespace vplx::run
