// The syntax tree the parser builds and the interpreter walks: expressions, statements,
// procedures and classes of one code block. Procedures and classes are shared, so they
// outlive the block that defined them.
#pragma once

#include "platform/script/vbscript/VbValue.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vb {

struct GlobalVar;

enum class ExprKind : std::uint8_t {
    Literal, // `literal`
    Ident,   // `name`
    Member,  // `left`.`name`; `left` null inside With
    Call,    // `left`(`args`): a call or an index
    Paren,   // (`left`): a value, never a reference
    Me,
    New,     // New `name`
    Negate, Not, // `left`
    Binary,  // `left` `op` `right`
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
    ExprKind kind = ExprKind::Literal;
    BinaryOp op = BinaryOp::Add;
    LiteralSide literalSide = LiteralSide::None;
    int line = 0, column = 0;
    int depth = 1; // levels of the tree below and including this node
    Value literal;
    std::string name; // as written
    std::string key;  // lower case
    ExprPtr left, right;
    std::vector<ExprPtr> args; // a null entry is an omitted argument

    // Where an identifier was found last time (filled by the interpreter).
    enum class Bound : std::uint8_t { No, Local, Field, Global };
    mutable Bound bound = Bound::No;
    mutable int slot = -1;
    mutable GlobalVar *global = nullptr;
};

struct Stmt;
using Block = std::vector<std::unique_ptr<Stmt>>;

enum class StmtKind : std::uint8_t {
    Call, Assign, Dim, ReDim, Const, Erase, If, Select, For, ForEach, Do, While, With, Exit,
    OnErrorResumeNext, OnErrorGoto0, Stop,
};

enum class ExitKind : std::uint8_t { Sub, Function, Property, For, Do };
enum class LoopTest : std::uint8_t { None, PreWhile, PreUntil, PostWhile, PostUntil };

struct DimItem {
    std::string name, key;
    std::vector<ExprPtr> bounds; // ReDim, or Dim with sizes
    bool isArray = false;        // Dim a() or Dim a(n)
    ExprPtr value;               // Const
    int line = 0, column = 0;
};

struct CaseItem {
    enum Kind : std::uint8_t { Equal, Range, Is } kind = Equal;
    BinaryOp op = BinaryOp::Eq;
    ExprPtr value, to;
};

struct Branch {
    ExprPtr condition;           // If, ElseIf
    std::vector<CaseItem> cases; // Select Case (empty for Case Else)
    bool isElse = false;
    Block body;
};

struct Stmt {
    StmtKind kind = StmtKind::Call;
    int line = 0, column = 0;
    int block = -1; // the code block the statement came from
    ExprPtr target; // Call, Assign (left side), For/ForEach variable, With object, Select subject, loop condition
    ExprPtr value;  // Assign right side, For start, ForEach collection
    ExprPtr to, step;
    bool isSet = false;
    bool preserve = false;
    LoopTest test = LoopTest::None;
    ExitKind exit = ExitKind::Sub;
    std::vector<DimItem> items; // Dim, ReDim, Const, Erase
    std::vector<Branch> branches; // If, Select
    Block body;
};

enum class ProcKind : std::uint8_t { Sub, Function, PropertyGet, PropertyLet, PropertySet };

struct Param {
    std::string name, key;
    bool byVal = false;
};

struct ClassDef;

struct Proc {
    ProcKind kind = ProcKind::Sub;
    std::string name, key;
    std::vector<Param> params;
    Block body;
    bool isPublic = true;
    bool isDefault = false;
    bool optionExplicit = false;
    int resultSlot = -1; // Function and Property Get: the variable named after the procedure
    std::unordered_map<std::string, int> locals; // params first, then the result, then Dim names
    std::vector<const DimItem *> constants;       // Consts of literals, set as a call starts
    int line = 0;
    const ClassDef *owner = nullptr;
    bool returnsValue() const { return kind == ProcKind::Function || kind == ProcKind::PropertyGet; }
};
using ProcPtr = std::shared_ptr<Proc>;

struct ClassField {
    std::string name, key;
    bool isPublic = true;
    std::vector<ExprPtr> bounds;
    bool isArray = false;
};

struct ClassMember {
    int field = -1;
    ProcPtr method; // Sub or Function
    ProcPtr get, let, set;
    bool isPublic() const;
};

struct ClassDef {
    std::string name, key;
    std::vector<ClassField> fields;
    std::unordered_map<std::string, ClassMember> members;
    std::string defaultKey;
    ProcPtr initialize, terminate;
};
using ClassPtr = std::shared_ptr<ClassDef>;

struct Program {
    Block code;
    std::vector<ProcPtr> procs;
    std::vector<ClassPtr> classes;
    bool optionExplicit = false;
    std::vector<std::string> declared; // names Dim declares outside procedures, anywhere in the block
    std::vector<const DimItem *> constants; // global Consts of literals, set before the block runs
    ExprPtr expression; // Eval
};

inline bool ClassMember::isPublic() const
{
    if (method) return method->isPublic;
    for (const ProcPtr &p : {get, let, set})
        if (p) return p->isPublic;
    return true; // fields answer through their own flag
}

} // namespace vb
