#include "platform/script/vbscript/VbParser.h"

#include "platform/script/vbscript/VbError.h"
#include "platform/script/vbscript/VbLexer.h"

#include <algorithm>
#include <unordered_set>

namespace vb {
namespace {

// Nesting deeper than this (brackets, operators, blocks) is refused before the stack runs out.
constexpr int kMaxNesting = 200;
// Expression trees are walked and freed recursively: long operator or member chains are
// refused beyond this depth.
constexpr int kMaxExprDepth = 2000;

const std::unordered_set<std::string> &reservedWords()
{
    static const std::unordered_set<std::string> words = {
        "and", "byref", "byval", "call", "case", "class", "const", "dim", "do", "each", "else",
        "elseif", "empty", "end", "eqv", "erase", "exit", "false", "for", "function", "goto",
        "if", "imp", "in", "is", "loop", "me", "mod", "new", "next", "not", "nothing", "null",
        "on", "option", "or", "private", "public", "redim", "select", "set", "sub",
        "then", "to", "true", "until", "wend", "while", "with", "xor",
    };
    return words;
}

class Parser {
public:
    Parser(std::vector<Token> tokens, int block) : toks_(std::move(tokens)), block_(block) {}

    std::unique_ptr<Program> program()
    {
        prog_ = std::make_unique<Program>();
        skipLines();
        while (cur().kind != Tok::End) {
            if (cur().is("option")) {
                next();
                expectWord("explicit", ErrSyntax);
                prog_->optionExplicit = true;
                endOfStatement();
            } else if (cur().is("class")) {
                classDef();
            } else if (startsProcedure()) {
                procedure(nullptr);
            } else {
                statementInto(prog_->code, false);
            }
            skipLines();
        }
        return std::move(prog_);
    }

    std::unique_ptr<Program> expressionProgram()
    {
        prog_ = std::make_unique<Program>();
        skipLines();
        prog_->expression = expr();
        skipLines();
        if (cur().kind != Tok::End) fail(ErrExpectedEndOfStatement);
        return std::move(prog_);
    }

private:
    // ---- tokens -------------------------------------------------------------------------
    const Token &cur() const { return toks_[pos_]; }
    const Token &peekTok(size_t ahead = 1) const { return toks_[std::min(pos_ + ahead, toks_.size() - 1)]; }
    const Token &next()
    {
        const Token &t = toks_[pos_];
        if (pos_ + 1 < toks_.size()) ++pos_;
        return t;
    }

    [[noreturn]] void fail(std::int32_t number) { failAt(number, cur()); }
    [[noreturn]] void failAt(std::int32_t number, const Token &t)
    {
        VbError e;
        e.number = number;
        e.description = errorText(number);
        e.source = kCompileSource;
        e.compile = true;
        e.line = t.line;
        e.column = t.column;
        e.block = block_;
        throw e;
    }

    void expectWord(const char *word, std::int32_t number)
    {
        if (!cur().is(word)) fail(number);
        next();
    }
    void expectOp(const char *op, std::int32_t number)
    {
        if (!cur().isOp(op)) fail(number);
        next();
    }
    bool acceptWord(const char *word)
    {
        if (!cur().is(word)) return false;
        next();
        return true;
    }
    bool acceptOp(const char *op)
    {
        if (!cur().isOp(op)) return false;
        next();
        return true;
    }

    // A statement also ends before "End Sub", "End Function", "End Property" and "End Class"
    // on its line, and before "Else" or "End If" in a one-line If.
    bool atStatementEnd() const
    {
        if (cur().kind == Tok::EndLine || cur().kind == Tok::End) return true;
        if (!cur().is("end")) return singleLineIf_ > 0 && cur().is("else");
        const Token &what = peekTok();
        return what.is("sub") || what.is("function") || what.is("property") || what.is("class") ||
               (singleLineIf_ > 0 && what.is("if"));
    }
    void endOfStatement()
    {
        if (!atStatementEnd()) fail(ErrExpectedEndOfStatement);
    }
    void skipLines()
    {
        while (cur().kind == Tok::EndLine) next();
    }
    // A real line end (not ':') must follow a block header such as "Do" or "Sub f".
    void endOfLine()
    {
        if (cur().kind != Tok::EndLine && cur().kind != Tok::End) fail(ErrExpectedEndOfStatement);
    }

    std::string identifier(std::string *key = nullptr)
    {
        const Token &t = cur();
        if (t.kind != Tok::Word || reservedWords().count(t.key)) fail(ErrExpectedIdentifier);
        next();
        if (key) *key = t.key;
        return t.text;
    }

    struct DepthGuard {
        Parser &p;
        explicit DepthGuard(Parser &parser) : p(parser)
        {
            if (++p.depth_ > kMaxNesting || stackRemaining() < kStackReserve) {
                --p.depth_;
                p.fail(ErrOutOfStack);
            }
        }
        ~DepthGuard() { --p.depth_; }
    };

    // Records the depth of a finished node; refuses trees deeper than kMaxExprDepth.
    ExprPtr sealed(ExprPtr e)
    {
        int depth = 0;
        for (const ExprPtr *child : {&e->left, &e->right})
            if (*child) depth = std::max(depth, (*child)->depth);
        for (const ExprPtr &arg : e->args)
            if (arg) depth = std::max(depth, arg->depth);
        e->depth = depth + 1;
        if (e->depth > kMaxExprDepth) failAt(ErrOutOfStack, cur());
        return e;
    }

    ExprPtr makeExpr(ExprKind kind, const Token &at)
    {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->line = at.line;
        e->column = at.column;
        return e;
    }

    // ---- expressions --------------------------------------------------------------------
    ExprPtr expr() { return binaryLevel(0); }

    // Binary levels, loosest first; Not sits between And and the comparisons.
    ExprPtr binaryLevel(int level)
    {
        switch (level) {
        case 0: return leftAssoc(level, {{"imp", BinaryOp::Imp}});
        case 1: return leftAssoc(level, {{"eqv", BinaryOp::Eqv}});
        case 2: return leftAssoc(level, {{"xor", BinaryOp::Xor}});
        case 3: return leftAssoc(level, {{"or", BinaryOp::Or}});
        case 4: return leftAssoc(level, {{"and", BinaryOp::And}});
        case 5:
            if (cur().is("not")) {
                DepthGuard guard(*this);
                const Token &t = next();
                auto e = makeExpr(ExprKind::Not, t);
                e->left = binaryLevel(5);
                return sealed(std::move(e));
            }
            return binaryLevel(6);
        case 6: return leftAssoc(level, {{"=", BinaryOp::Eq}, {"<>", BinaryOp::Ne}, {"<", BinaryOp::Lt},
                                         {">", BinaryOp::Gt}, {"<=", BinaryOp::Le}, {">=", BinaryOp::Ge},
                                         {"is", BinaryOp::Is}});
        case 7: return leftAssoc(level, {{"&", BinaryOp::Concat}});
        case 8: return leftAssoc(level, {{"+", BinaryOp::Add}, {"-", BinaryOp::Sub}});
        case 9: return leftAssoc(level, {{"mod", BinaryOp::Mod}});
        case 10: return leftAssoc(level, {{"\\", BinaryOp::IntDiv}});
        case 11: return leftAssoc(level, {{"*", BinaryOp::Mul}, {"/", BinaryOp::Div}});
        default: return unary();
        }
    }

    struct OpName {
        const char *text;
        BinaryOp op;
    };

    bool matches(const OpName &o) const
    {
        const Token &t = cur();
        return (t.kind == Tok::Op && t.text == o.text) || (t.kind == Tok::Word && t.key == o.text);
    }

    ExprPtr leftAssoc(int level, std::initializer_list<OpName> ops)
    {
        ExprPtr left = binaryLevel(level + 1);
        for (;;) {
            const OpName *found = nullptr;
            for (const OpName &o : ops)
                if (matches(o)) found = &o;
            if (!found) return left;
            const Token &t = next();
            ExprPtr right = binaryLevel(level + 1);
            left = binary(found->op, std::move(left), std::move(right), t);
        }
    }

    static bool isLiteral(const Expr &e) { return e.kind == ExprKind::Literal || (e.kind == ExprKind::Negate && e.left->kind == ExprKind::Literal); }

    ExprPtr binary(BinaryOp op, ExprPtr left, ExprPtr right, const Token &at)
    {
        auto e = makeExpr(ExprKind::Binary, at);
        e->op = op;
        if (isLiteral(*left)) e->literalSide = LiteralSide::Left;
        else if (isLiteral(*right)) e->literalSide = LiteralSide::Right;
        e->left = std::move(left);
        e->right = std::move(right);
        return sealed(std::move(e));
    }

    ExprPtr unary()
    {
        DepthGuard guard(*this);
        if (cur().is("not")) { // "a & Not b": Not takes the comparison on its right
            const Token &t = next();
            auto e = makeExpr(ExprKind::Not, t);
            e->left = binaryLevel(6);
            return sealed(std::move(e));
        }
        return power();
    }

    // The sign binds tighter than "^": "-3 ^ 2" is 9, "2 ^ -1" is 0.5.
    ExprPtr power()
    {
        ExprPtr left = signedOperand();
        while (cur().isOp("^")) {
            const Token &t = next();
            ExprPtr right = signedOperand();
            left = binary(BinaryOp::Pow, std::move(left), std::move(right), t);
        }
        return left;
    }

    ExprPtr signedOperand()
    {
        DepthGuard guard(*this);
        if (cur().isOp("-")) {
            const Token &t = next();
            auto e = makeExpr(ExprKind::Negate, t);
            e->left = signedOperand();
            return sealed(std::move(e));
        }
        if (acceptOp("+")) return signedOperand();
        return postfix(false);
    }

    ExprPtr primary()
    {
        DepthGuard guard(*this);
        const Token &t = cur();
        switch (t.kind) {
        case Tok::Number: case Tok::String: case Tok::Date: {
            auto e = makeExpr(ExprKind::Literal, t);
            e->literal = t.value;
            next();
            return e;
        }
        case Tok::Op:
            if (t.text == "(") {
                next();
                auto e = makeExpr(ExprKind::Paren, t);
                e->left = expr();
                expectOp(")", ErrExpectedRParen);
                return sealed(std::move(e));
            }
            if (t.text == ".") return withMember();
            fail(ErrExpectedExpression);
        case Tok::Word: {
            auto literal = [&](Value v) {
                auto e = makeExpr(ExprKind::Literal, t);
                e->literal = std::move(v);
                next();
                return e;
            };
            if (t.key == "true") return literal(Value::boolean(true));
            if (t.key == "false") return literal(Value::boolean(false));
            if (t.key == "empty") return literal(Value());
            if (t.key == "null") return literal(Value::null());
            if (t.key == "nothing") return literal(Value::object(nullptr));
            if (t.key == "me") {
                next();
                return makeExpr(ExprKind::Me, t);
            }
            if (t.key == "new") {
                next();
                auto e = makeExpr(ExprKind::New, t);
                e->name = identifier(&e->key);
                return e;
            }
            auto e = makeExpr(ExprKind::Ident, t);
            e->name = identifier(&e->key);
            return e;
        }
        default:
            fail(ErrExpectedExpression);
        }
    }

    ExprPtr withMember()
    {
        const Token &dot = next();
        if (cur().kind != Tok::Word) fail(ErrExpectedIdentifier);
        auto e = makeExpr(ExprKind::Member, dot);
        e->name = cur().text;
        e->key = cur().key;
        next();
        return e;
    }

    // A primary with its ".name" and "(args)" suffixes. At the head of a statement a "("
    // after a blank starts the argument list instead ("f (x), y").
    ExprPtr postfix(bool statementHead)
    {
        ExprPtr e = primary();
        for (;;) {
            if (cur().isOp(".") && !cur().spaceBefore && peekTok().kind == Tok::Word) {
                const Token &dot = next();
                auto m = makeExpr(ExprKind::Member, dot);
                m->name = cur().text;
                m->key = cur().key;
                next();
                m->left = std::move(e);
                e = sealed(std::move(m));
            } else if (cur().isOp("(") && !(statementHead && cur().spaceBefore && !assignmentFollows())) {
                const Token &open = next();
                auto c = makeExpr(ExprKind::Call, open);
                c->left = withoutParens(std::move(e));
                if (!acceptOp(")")) {
                    c->args = argumentList(true);
                    expectOp(")", ErrExpectedRParen);
                }
                e = sealed(std::move(c));
            } else {
                return e;
            }
        }
    }

    // A bracketed name before an argument list is the name itself: "(f)(x)" calls f with x.
    static ExprPtr withoutParens(ExprPtr e)
    {
        const Expr *inner = e.get();
        while (inner->kind == ExprKind::Paren) inner = inner->left.get();
        if (inner->kind != ExprKind::Ident && inner->kind != ExprKind::Member) return e;
        while (e->kind == ExprKind::Paren) e = std::move(e->left);
        return e;
    }

    // At "(": whether the bracket's match is followed by "=", as in "o.Item (k) = v".
    bool assignmentFollows() const
    {
        int depth = 0;
        for (size_t i = pos_; i < toks_.size(); ++i) {
            const Token &t = toks_[i];
            if (t.kind == Tok::EndLine || t.kind == Tok::End) return false;
            if (t.isOp("(")) ++depth;
            else if (t.isOp(")") && --depth == 0) return i + 1 < toks_.size() && toks_[i + 1].isOp("=");
        }
        return false;
    }

    std::vector<ExprPtr> argumentList(bool inParens)
    {
        std::vector<ExprPtr> args;
        for (;;) {
            if (cur().isOp(",")) args.push_back(nullptr); // omitted
            else if (inParens && cur().isOp(")")) args.push_back(nullptr);
            else args.push_back(expr());
            if (!acceptOp(",")) break;
            if (args.size() > 1000) fail(ErrSyntax);
        }
        return args;
    }

    // ---- statements ---------------------------------------------------------------------
    std::unique_ptr<Stmt> makeStmt(StmtKind kind, const Token &at)
    {
        auto s = std::make_unique<Stmt>();
        s->kind = kind;
        s->line = at.line;
        s->column = at.column;
        s->block = block_;
        return s;
    }

    bool isBlockEnd(const std::vector<const char *> &ends) const
    {
        for (const char *w : ends)
            if (cur().is(w)) return true;
        return false;
    }

    // Statements up to one of `ends` (not consumed).
    Block block(const std::vector<const char *> &ends, std::int32_t missing)
    {
        DepthGuard guard(*this);
        Block b;
        for (;;) {
            skipLines();
            if (cur().kind == Tok::End) fail(missing);
            if (isBlockEnd(ends)) return b;
            statementInto(b, true);
        }
    }

    void statementInto(Block &out, bool inBlock)
    {
        const Token &t = cur();
        if (t.kind == Tok::Word) {
            // Procedures may stand inside the blocks of global code; they are declared for the
            // whole code block all the same.
            if (startsProcedure() && !proc_ && !inClass_) {
                procedure(nullptr);
                return;
            }
            if ((t.key == "private" || t.key == "public") && !inBlock) {
                next();
                if (cur().is("const")) {
                    const Token &c = next();
                    out.push_back(constStatement(c));
                } else {
                    out.push_back(dimStatement(t, StmtKind::Dim));
                }
                return;
            }
            if (startsProcedure() || t.key == "class" || t.key == "option") {
                if (inBlock) fail(ErrSyntax);
            }
        }
        out.push_back(statement());
        endOfStatement();
    }

    std::unique_ptr<Stmt> statement()
    {
        const Token &t = cur();
        if (t.kind != Tok::Word && !t.isOp(".")) fail(ErrExpectedStatement);
        const std::string &k = t.key;
        if (k == "dim") {
            next();
            return dimStatement(t, StmtKind::Dim);
        }
        if (k == "const") {
            next();
            return constStatement(t);
        }
        if (k == "stop") { // a breakpoint for a debugger; there is none
            next();
            return makeStmt(StmtKind::Stop, t);
        }
        if (k == "if") return ifStatement();
        if (k == "for") return forStatement();
        if (k == "do") return doStatement();
        if (k == "while") return whileStatement();
        if (k == "select") return selectStatement();
        if (k == "with") return withStatement();
        if (k == "exit") return exitStatement();
        if (k == "on") return onErrorStatement();
        if (k == "redim") return redimStatement();
        if (k == "erase") return eraseStatement();
        if (k == "set") {
            next();
            return assignment(t, true);
        }
        if (k == "let") {
            next();
            return assignment(t, false);
        }
        if (k == "call") {
            next();
            auto s = makeStmt(StmtKind::Call, t);
            s->target = withoutParens(postfix(false));
            if (s->target->kind != ExprKind::Ident && s->target->kind != ExprKind::Member && s->target->kind != ExprKind::Call)
                failAt(ErrExpectedIdentifier, t);
            return s;
        }
        if (k == "next") fail(ErrUnexpectedNext);
        if (k == "loop") fail(ErrLoopWithoutDo);
        const bool onMe = k == "me" && peekTok().isOp("."); // "Me.Name = 1", "Me.Show"
        if (t.kind == Tok::Word && reservedWords().count(k) && !onMe) fail(ErrExpectedStatement);
        return callOrAssignment();
    }

    static bool isAssignable(const Expr &e)
    {
        return e.kind == ExprKind::Ident || e.kind == ExprKind::Member || e.kind == ExprKind::Call;
    }

    std::unique_ptr<Stmt> assignment(const Token &at, bool isSet)
    {
        auto s = makeStmt(StmtKind::Assign, at);
        s->isSet = isSet;
        s->target = postfix(false);
        if (!isAssignable(*s->target)) failAt(ErrSyntax, at);
        expectOp("=", ErrExpectedEquals);
        s->value = expr();
        return s;
    }

    std::unique_ptr<Stmt> callOrAssignment()
    {
        const Token &at = cur();
        ExprPtr head = postfix(true);
        if (cur().isOp("=")) {
            if (!isAssignable(*head)) fail(ErrSyntax);
            next();
            auto s = makeStmt(StmtKind::Assign, at);
            s->target = std::move(head);
            s->value = expr();
            return s;
        }
        auto s = makeStmt(StmtKind::Call, at);
        if (atStatementEnd()) {
            if (head->kind == ExprKind::Call) {
                if (head->args.size() > 1) failAt(ErrParenthesesOnSub, at);
                // "f(x)" as a statement passes (x): a value, not the variable.
                if (head->args.size() == 1 && head->args[0]) {
                    auto paren = makeExpr(ExprKind::Paren, at);
                    paren->left = std::move(head->args[0]);
                    head->args[0] = sealed(std::move(paren));
                }
            } else if (head->kind != ExprKind::Ident && head->kind != ExprKind::Member) {
                failAt(ErrExpectedStatement, at);
            }
            s->target = std::move(head);
            return s;
        }
        if (head->kind != ExprKind::Ident && head->kind != ExprKind::Member) fail(ErrExpectedEndOfStatement);
        auto call = makeExpr(ExprKind::Call, at);
        call->left = std::move(head);
        call->args = argumentList(false);
        s->target = sealed(std::move(call));
        return s;
    }

    std::unique_ptr<Stmt> dimStatement(const Token &at, StmtKind kind)
    {
        auto s = makeStmt(kind, at);
        do {
            DimItem item;
            item.line = cur().line;
            item.column = cur().column;
            item.name = identifier(&item.key);
            if (acceptOp("(")) {
                item.isArray = true;
                if (!acceptOp(")")) {
                    do {
                        if (cur().kind != Tok::Number) fail(ErrExpectedInteger);
                        item.bounds.push_back(primary());
                    } while (acceptOp(","));
                    expectOp(")", ErrExpectedRParen);
                }
            }
            if (proc_) declareLocal(item.key);
            else prog_->declared.push_back(item.key);
            s->items.push_back(std::move(item));
        } while (acceptOp(","));
        return s;
    }

    std::unique_ptr<Stmt> constStatement(const Token &at)
    {
        auto s = makeStmt(StmtKind::Const, at);
        do {
            DimItem item;
            item.line = cur().line;
            item.column = cur().column;
            item.name = identifier(&item.key);
            expectOp("=", ErrExpectedEquals);
            item.value = expr();
            declareLocal(item.key);
            s->items.push_back(std::move(item));
        } while (acceptOp(","));
        // A literal's constant exists from the start of its procedure or code block, also
        // where the statement never runs ("If False Then Const c = 1").
        std::vector<const DimItem *> *hoisted = proc_ ? &proc_->constants : inClass_ ? nullptr : &prog_->constants;
        for (const DimItem &item : s->items)
            if (hoisted && isLiteral(*item.value)) hoisted->push_back(&item);
        return s;
    }

    std::unique_ptr<Stmt> redimStatement()
    {
        const Token &at = next();
        auto s = makeStmt(StmtKind::ReDim, at);
        s->preserve = acceptWord("preserve");
        do {
            DimItem item;
            item.line = cur().line;
            item.column = cur().column;
            item.name = identifier(&item.key);
            expectOp("(", ErrExpectedLParen);
            do {
                item.bounds.push_back(expr());
            } while (acceptOp(","));
            expectOp(")", ErrExpectedRParen);
            item.isArray = true;
            s->items.push_back(std::move(item));
        } while (acceptOp(","));
        return s;
    }

    std::unique_ptr<Stmt> eraseStatement()
    {
        const Token &at = next();
        auto s = makeStmt(StmtKind::Erase, at);
        do {
            DimItem item;
            item.line = cur().line;
            item.column = cur().column;
            item.name = identifier(&item.key);
            s->items.push_back(std::move(item));
        } while (acceptOp(","));
        return s;
    }

    std::unique_ptr<Stmt> ifStatement()
    {
        const Token &at = next();
        auto s = makeStmt(StmtKind::If, at);
        Branch first;
        first.condition = expr();
        expectWord("then", ErrExpectedThen);
        if (cur().kind == Tok::EndLine && cur().text.empty()) {
            first.body = block({"elseif", "else", "end"}, ErrExpectedEnd);
            s->branches.push_back(std::move(first));
            for (;;) {
                if (cur().is("elseif")) {
                    next();
                    Branch b;
                    b.condition = expr();
                    expectWord("then", ErrExpectedThen);
                    b.body = block({"elseif", "else", "end"}, ErrExpectedEnd);
                    s->branches.push_back(std::move(b));
                } else if (cur().is("else")) {
                    next();
                    Branch b;
                    b.isElse = true;
                    b.body = block({"end"}, ErrExpectedEnd);
                    s->branches.push_back(std::move(b));
                } else {
                    break;
                }
            }
            expectWord("end", ErrExpectedEnd);
            expectWord("if", ErrExpectedIf);
            return s;
        }
        // Single-line form: statements joined by ':' up to the line end, an optional Else.
        ++singleLineIf_;
        first.body = singleLineStatements();
        s->branches.push_back(std::move(first));
        if (cur().is("else")) {
            next();
            Branch b;
            b.isElse = true;
            b.body = singleLineStatements();
            s->branches.push_back(std::move(b));
        }
        --singleLineIf_;
        if (cur().is("end") && peekTok().is("if")) { // "End If" may close a one-line If
            next();
            next();
        }
        return s;
    }

    Block singleLineStatements()
    {
        Block b;
        for (;;) {
            if (cur().kind == Tok::EndLine && cur().text == ":") {
                next();
                continue;
            }
            if (atStatementEnd()) return b;
            b.push_back(statement());
            if (cur().kind == Tok::EndLine && cur().text == ":") continue;
            endOfStatement();
        }
    }

    std::unique_ptr<Stmt> forStatement()
    {
        const Token &at = next();
        if (acceptWord("each")) {
            auto s = makeStmt(StmtKind::ForEach, at);
            s->target = loopVariable();
            expectWord("in", ErrExpectedIn);
            s->value = expr();
            endOfStatement();
            s->body = loopBody("next", ErrExpectedNext, ExitKind::For);
            next();
            if (cur().kind == Tok::Word && !atStatementEnd()) identifier();
            return s;
        }
        auto s = makeStmt(StmtKind::For, at);
        s->target = loopVariable();
        expectOp("=", ErrExpectedEquals);
        s->value = expr();
        expectWord("to", ErrExpectedTo);
        s->to = expr();
        if (acceptWord("step")) s->step = expr();
        endOfStatement();
        s->body = loopBody("next", ErrExpectedNext, ExitKind::For);
        next();
        if (cur().kind == Tok::Word && !atStatementEnd()) identifier();
        return s;
    }

    ExprPtr loopVariable()
    {
        const Token &t = cur();
        auto e = makeExpr(ExprKind::Ident, t);
        if (t.kind != Tok::Word || reservedWords().count(t.key)) fail(ErrInvalidForVariable);
        e->name = identifier(&e->key);
        return e;
    }

    Block loopBody(const char *end, std::int32_t missing, ExitKind kind)
    {
        loops_.push_back(kind);
        Block b = block({end}, missing);
        loops_.pop_back();
        return b;
    }

    std::unique_ptr<Stmt> doStatement()
    {
        const Token &at = next();
        auto s = makeStmt(StmtKind::Do, at);
        if (cur().is("while") || cur().is("until")) {
            s->test = cur().is("while") ? LoopTest::PreWhile : LoopTest::PreUntil;
            next();
            s->target = expr();
        }
        endOfStatement();
        s->body = loopBody("loop", ErrExpectedLoop, ExitKind::Do);
        next();
        if (cur().is("while") || cur().is("until")) {
            if (s->test != LoopTest::None) fail(ErrExpectedEndOfStatement);
            s->test = cur().is("while") ? LoopTest::PostWhile : LoopTest::PostUntil;
            next();
            s->target = expr();
        }
        return s;
    }

    std::unique_ptr<Stmt> whileStatement()
    {
        const Token &at = next();
        auto s = makeStmt(StmtKind::While, at);
        s->target = expr();
        endOfStatement();
        loops_.push_back(ExitKind::Sub); // While has no Exit of its own
        s->body = block({"wend"}, ErrExpectedWend);
        loops_.pop_back();
        next();
        return s;
    }

    std::unique_ptr<Stmt> selectStatement()
    {
        const Token &at = next();
        expectWord("case", ErrExpectedCase);
        auto s = makeStmt(StmtKind::Select, at);
        s->target = expr();
        endOfStatement();
        skipLines();
        while (cur().is("case")) {
            next();
            Branch b;
            if (acceptWord("else")) {
                b.isElse = true;
            } else {
                do {
                    CaseItem item;
                    if (acceptWord("is")) {
                        item.kind = CaseItem::Is;
                        static const OpName ops[] = {{"=", BinaryOp::Eq}, {"<>", BinaryOp::Ne}, {"<", BinaryOp::Lt},
                                                     {">", BinaryOp::Gt}, {"<=", BinaryOp::Le}, {">=", BinaryOp::Ge}};
                        const OpName *found = nullptr;
                        for (const OpName &o : ops)
                            if (matches(o)) found = &o;
                        if (!found) fail(ErrSyntax);
                        next();
                        item.op = found->op;
                        item.value = binaryLevel(7);
                    } else {
                        item.value = expr();
                        if (acceptWord("to")) {
                            item.kind = CaseItem::Range;
                            item.to = expr();
                        }
                    }
                    b.cases.push_back(std::move(item));
                } while (acceptOp(","));
            }
            b.body = block({"case", "end"}, ErrExpectedEnd);
            s->branches.push_back(std::move(b));
            if (s->branches.back().isElse) break;
        }
        skipLines();
        expectWord("end", ErrExpectedEnd);
        expectWord("select", ErrExpectedSelect);
        return s;
    }

    std::unique_ptr<Stmt> withStatement()
    {
        const Token &at = next();
        auto s = makeStmt(StmtKind::With, at);
        s->target = expr();
        endOfStatement();
        s->body = block({"end"}, ErrExpectedEnd);
        expectWord("end", ErrExpectedEnd);
        expectWord("with", ErrExpectedWith);
        return s;
    }

    std::unique_ptr<Stmt> exitStatement()
    {
        const Token &at = next();
        auto s = makeStmt(StmtKind::Exit, at);
        const Token &what = cur();
        auto inLoop = [&](ExitKind k) {
            for (ExitKind l : loops_)
                if (l == k) return true;
            return false;
        };
        if (what.is("sub")) {
            if (!proc_ || proc_->kind != ProcKind::Sub) fail(ErrInvalidExit);
            s->exit = ExitKind::Sub;
        } else if (what.is("function")) {
            if (!proc_ || proc_->kind != ProcKind::Function) fail(ErrInvalidExit);
            s->exit = ExitKind::Function;
        } else if (what.is("property")) {
            if (!proc_ || proc_->kind == ProcKind::Sub || proc_->kind == ProcKind::Function) fail(ErrInvalidExit);
            s->exit = ExitKind::Property;
        } else if (what.is("for")) {
            if (!inLoop(ExitKind::For)) fail(ErrInvalidExit);
            s->exit = ExitKind::For;
        } else if (what.is("do")) {
            if (!inLoop(ExitKind::Do)) fail(ErrInvalidExit);
            s->exit = ExitKind::Do;
        } else {
            fail(ErrInvalidExit);
        }
        next();
        return s;
    }

    std::unique_ptr<Stmt> onErrorStatement()
    {
        const Token &at = next();
        expectWord("error", ErrSyntax);
        if (acceptWord("resume")) {
            expectWord("next", ErrSyntax);
            return makeStmt(StmtKind::OnErrorResumeNext, at);
        }
        expectWord("goto", ErrSyntax);
        if (cur().kind != Tok::Number || cur().value.type != Type::Integer || cur().value.i != 0) fail(ErrSyntax);
        next();
        return makeStmt(StmtKind::OnErrorGoto0, at);
    }

    // ---- procedures and classes ---------------------------------------------------------
    bool startsProcedure() const
    {
        size_t i = pos_;
        if (toks_[i].is("public") || toks_[i].is("private")) {
            ++i;
            if (toks_[i].is("default")) ++i;
        }
        // "Property" is a keyword only before Get, Let or Set; otherwise it names a variable.
        if (toks_[i].is("property")) return toks_[i + 1].is("get") || toks_[i + 1].is("let") || toks_[i + 1].is("set");
        return toks_[i].is("sub") || toks_[i].is("function");
    }

    void declareLocal(const std::string &key)
    {
        if (!proc_) return;
        if (!proc_->locals.count(key)) proc_->locals.emplace(key, int(proc_->locals.size()));
    }

    ProcPtr procedure(ClassDef *owner)
    {
        const Token &start = cur();
        auto p = std::make_shared<Proc>();
        p->line = start.line;
        p->owner = owner;
        if (cur().is("public") || cur().is("private")) {
            p->isPublic = cur().is("public");
            next();
            if (acceptWord("default")) {
                if (!p->isPublic || !owner) fail(ErrSyntax);
                p->isDefault = true;
            }
        }
        const char *endWord;
        std::int32_t missingEnd;
        if (acceptWord("sub")) {
            p->kind = ProcKind::Sub;
            endWord = "sub";
            missingEnd = ErrExpectedSub;
        } else if (acceptWord("function")) {
            p->kind = ProcKind::Function;
            endWord = "function";
            missingEnd = ErrExpectedFunction;
        } else {
            expectWord("property", ErrSyntax);
            if (!owner) failAt(ErrSyntax, start);
            if (acceptWord("get")) p->kind = ProcKind::PropertyGet;
            else if (acceptWord("let")) p->kind = ProcKind::PropertyLet;
            else if (acceptWord("set")) p->kind = ProcKind::PropertySet;
            else fail(ErrExpectedLetSetGet);
            endWord = "property";
            missingEnd = ErrExpectedProperty;
        }
        p->name = identifier(&p->key);
        if (acceptOp("(")) {
            if (!acceptOp(")")) {
                do {
                    Param param;
                    if (acceptWord("byval")) param.byVal = true;
                    else acceptWord("byref");
                    param.name = identifier(&param.key);
                    if (acceptOp("(")) expectOp(")", ErrExpectedRParen);
                    if (p->locals.count(param.key)) fail(ErrNameRedefined);
                    p->locals.emplace(param.key, int(p->params.size()));
                    p->params.push_back(std::move(param));
                } while (acceptOp(","));
                expectOp(")", ErrExpectedRParen);
            }
        }
        if ((p->kind == ProcKind::PropertyLet || p->kind == ProcKind::PropertySet) && p->params.empty())
            failAt(ErrPropertyArgs, start);
        if (p->returnsValue() && !p->locals.count(p->key)) {
            p->resultSlot = int(p->locals.size());
            p->locals.emplace(p->key, p->resultSlot);
        }
        // The body may start on the header's line ("Sub f() x = 1 End Sub").
        Proc *outer = proc_;
        std::vector<ExitKind> outerLoops;
        outerLoops.swap(loops_);
        proc_ = p.get();
        p->body = block({"end"}, ErrExpectedEnd);
        proc_ = outer;
        loops_.swap(outerLoops);
        next();
        if (!cur().is(endWord)) fail(missingEnd);
        next();
        endOfStatement();
        if (!owner) prog_->procs.push_back(p);
        return p;
    }

    void classDef()
    {
        next();
        auto c = std::make_shared<ClassDef>();
        c->name = identifier(&c->key);
        endOfLine();
        inClass_ = true;
        for (;;) {
            skipLines();
            if (cur().kind == Tok::End) fail(ErrExpectedEnd);
            if (cur().is("end")) break;
            const Token &t = cur();
            if (startsProcedure()) {
                ProcPtr p = procedure(c.get());
                addClassProc(*c, p, t);
                continue;
            }
            bool isPublic = true;
            if (t.is("private") || t.is("public")) {
                isPublic = t.is("public");
                next();
            } else if (!acceptWord("dim")) {
                fail(ErrExpectedStatement);
            }
            do {
                ClassField f;
                f.isPublic = isPublic;
                const Token &nameTok = cur();
                f.name = identifier(&f.key);
                if (acceptOp("(")) {
                    f.isArray = true;
                    if (!acceptOp(")")) {
                        do {
                            f.bounds.push_back(expr());
                        } while (acceptOp(","));
                        expectOp(")", ErrExpectedRParen);
                    }
                }
                if (c->members.count(f.key)) failAt(ErrNameRedefined, nameTok);
                ClassMember m;
                m.field = int(c->fields.size());
                c->members.emplace(f.key, std::move(m));
                c->fields.push_back(std::move(f));
            } while (acceptOp(","));
            endOfStatement();
        }
        inClass_ = false;
        next();
        expectWord("class", ErrExpectedClass);
        endOfStatement();
        prog_->classes.push_back(c);
    }

    void addClassProc(ClassDef &c, const ProcPtr &p, const Token &at)
    {
        if (p->key == "class_initialize" && p->kind == ProcKind::Sub) c.initialize = p;
        if (p->key == "class_terminate" && p->kind == ProcKind::Sub) c.terminate = p;
        ClassMember &m = c.members[p->key];
        ProcPtr *slot = nullptr;
        switch (p->kind) {
        case ProcKind::Sub: case ProcKind::Function: slot = &m.method; break;
        case ProcKind::PropertyGet: slot = &m.get; break;
        case ProcKind::PropertyLet: slot = &m.let; break;
        case ProcKind::PropertySet: slot = &m.set; break;
        }
        const bool clash = m.field >= 0 || *slot || (p->kind <= ProcKind::Function ? (m.get || m.let || m.set) : bool(m.method));
        if (clash) failAt(ErrNameRedefined, at);
        *slot = p;
        if (p->isDefault) {
            if (!c.defaultKey.empty()) failAt(ErrNameRedefined, at);
            c.defaultKey = p->key;
        }
    }

    std::vector<Token> toks_;
    int block_;
    size_t pos_ = 0;
    int depth_ = 0;
    int singleLineIf_ = 0;
    bool inClass_ = false;
    Proc *proc_ = nullptr;
    std::vector<ExitKind> loops_;
    std::unique_ptr<Program> prog_;
};

} // namespace

std::unique_ptr<Program> parseProgram(std::string_view code, ParseMode mode, int block)
{
    std::vector<Token> tokens;
    try {
        tokens = tokenize(code);
    } catch (VbError &e) {
        e.block = block;
        throw;
    }
    Parser parser(std::move(tokens), block);
    return mode == ParseMode::Expression ? parser.expressionProgram() : parser.program();
}

} // namespace vb
