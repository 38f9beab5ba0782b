/* The grammar of the script language, with the tree each rule builds.
   bison makes the tables of it at build time (skeleton RKScriptGrammar.skel);
   RKYACCParser drives them. */

%{
#include "script/RKScriptParser.h"
#include "script/RKScriptTree.h"

namespace {
// The grammar decides what each value is; these name it.
RKScriptExpression* E(RKScriptTreeElement* node)
{
    return static_cast<RKScriptExpression*>(node);
}
RKScriptStatement* S(RKScriptTreeElement* node)
{
    return static_cast<RKScriptStatement*>(node);
}
RKScriptExpressionList* EL(RKScriptTreeElement* node)
{
    return static_cast<RKScriptExpressionList*>(node);
}
RKScriptStatementList* SL(RKScriptTreeElement* node)
{
    return static_cast<RKScriptStatementList*>(node);
}
RKScriptIdentifierList* IL(RKScriptTreeElement* node)
{
    return static_cast<RKScriptIdentifierList*>(node);
}
RKScriptIdentifier* ID(RKScriptTreeElement* node)
{
    return dynamic_cast<RKScriptIdentifier*>(node);
}
RKScriptCaseBlock* CB(RKScriptTreeElement* node)
{
    return static_cast<RKScriptCaseBlock*>(node);
}
RKScriptCase* C(RKScriptTreeElement* node)
{
    return static_cast<RKScriptCase*>(node);
}
RKScriptOperator* Op(int32_t code, RKScriptTreeElement* first, RKScriptTreeElement* second)
{
    return new RKScriptOperator(code, E(first), E(second));
}
}
%}

%define api.value.type {RKScriptTreeElement*}
%expect 1
%start Program
%destructor { RKScriptGrammarDiscard($$); } IDENTIFIER LITERAL
%destructor { RKScriptGrammarDiscard($$); } Statement Block StatementList VariableStatement
%destructor { RKScriptGrammarDiscard($$); } VariableDeclarationList VariableDeclaration EmptyStatement
%destructor { RKScriptGrammarDiscard($$); } ExpressionStatement IfStatement IterationStatement OptionalExpression
%destructor { RKScriptGrammarDiscard($$); } ContinueStatement BreakStatement ReturnStatement WithStatement
%destructor { RKScriptGrammarDiscard($$); } SwitchStatement CaseBlock CaseClauses CaseClause DefaultClause
%destructor { RKScriptGrammarDiscard($$); } FunctionDeclaration FormalParameterList Expression AssignmentExpression
%destructor { RKScriptGrammarDiscard($$); } ConditionalExpression LogicalORExpression LogicalANDExpression
%destructor { RKScriptGrammarDiscard($$); } BitwiseORExpression BitwiseXORExpression BitwiseANDExpression
%destructor { RKScriptGrammarDiscard($$); } EqualityExpression RelationalExpression ShiftExpression
%destructor { RKScriptGrammarDiscard($$); } AdditiveExpression MultiplicativeExpression UnaryExpression
%destructor { RKScriptGrammarDiscard($$); } PostfixExpression LeftHandSideExpression NewExpression CallExpression
%destructor { RKScriptGrammarDiscard($$); } MemberExpression Arguments ArgumentList PrimaryExpression
%destructor { RKScriptGrammarDiscard($$); } FunctionExpression

%token BREAK 257 CONTINUE 258 DELETE 259 ELSE 260 FOR 261 FUNCTION 262 IF 263 IN 264 NEW 265
%token RETURN 266 THIS 267 TYPEOF 268 VAR 269 VOID 270 WHILE 271 WITH 272 SWITCH 273 CASE 274
%token DEFAULT 275 IDENTIFIER 276
%token ASSIGN 277 GT 278 LT 279 EQ 280 LE 281 GE 282 NE 283 COMMA 284 NOT 285 TILDE 286
%token QUESTION 287 COLON 288 DOT 289 AND 290 OR 291 INC 292 DEC 293 PLUS 294 MINUS 295
%token STAR 296 SLASH 297 BITAND 298 BITOR 299 BITXOR 300 PERCENT 301 SHL 302 SHR 303 USHR 304
%token PLUS_ASSIGN 305 MINUS_ASSIGN 306 STAR_ASSIGN 307 SLASH_ASSIGN 308 BITAND_ASSIGN 309
%token BITOR_ASSIGN 310 BITXOR_ASSIGN 311 PERCENT_ASSIGN 312 SHL_ASSIGN 313 SHR_ASSIGN 314
%token USHR_ASSIGN 315 LPAREN 316 RPAREN 317 LBRACE 318 RBRACE 319 LBRACKET 320 RBRACKET 321
%token SEMICOLON 322 STRICT_EQ 323 STRICT_NE 324 LITERAL 325

%%

Program
    : SourceElements { $$ = nullptr; }
    ;

SourceElements
    : SourceElement { $$ = nullptr; }
    | SourceElements SourceElement { $$ = nullptr; }
    ;

SourceElement
    : Statement { parser.AddStatement(S($1)); $$ = nullptr; }
    | FunctionDeclaration
      {
          parser.AddFunction(static_cast<RKScriptFunctionDefinition*>($1));
          $$ = nullptr;
      }
    ;

Statement
    : Block
    | VariableStatement
    | EmptyStatement
    | ExpressionStatement
    | IfStatement
    | IterationStatement
    | ContinueStatement
    | BreakStatement
    | ReturnStatement
    | WithStatement
    | SwitchStatement
    | error SEMICOLON
      {
          parser.ReportProblem(RKYACCParser::ProblemSkipped);
          yyerrok;
          $$ = new RKScriptStatementBlock(nullptr, 1);
      }
    ;

Block
    : LBRACE RBRACE { $$ = new RKScriptStatementBlock(nullptr, 1); }
    | LBRACE StatementList RBRACE { $$ = new RKScriptStatementBlock(SL($2), 1); }
    | error RBRACE
      {
          parser.ReportProblem(RKYACCParser::ProblemSkipped);
          yyerrok;
          $$ = new RKScriptStatementBlock(nullptr, 1);
      }
    ;

StatementList
    : Statement { $$ = new RKScriptStatementList(S($1)); }
    | StatementList Statement { SL($1)->Append(S($2)); $$ = $1; }
    ;

VariableStatement
    : VAR VariableDeclarationList SemicolonCheck SEMICOLON { $$ = new RKScriptVar(EL($2)); }
    ;

VariableDeclarationList
    : VariableDeclaration { $$ = new RKScriptExpressionList(E($1)); }
    | VariableDeclarationList COMMA VariableDeclaration { EL($1)->Append(E($3)); $$ = $1; }
    ;

VariableDeclaration
    : IDENTIFIER
    | IDENTIFIER ASSIGN AssignmentExpression { $$ = Op(RKScriptOpAssign, $1, $3); }
    ;

EmptyStatement
    : SEMICOLON { $$ = new RKScriptEmptyStatement(); }
    ;

ExpressionStatement
    : Expression SemicolonCheck SEMICOLON { $$ = $1; }
    ;

IfStatement
    : IF LPAREN Expression RPAREN Statement { $$ = new RKScriptIf(E($3), S($5), nullptr); }
    | IF LPAREN Expression RPAREN Statement ELSE Statement { $$ = new RKScriptIf(E($3), S($5), S($7)); }
    ;

IterationStatement
    : WHILE LPAREN Expression RPAREN Statement { $$ = new RKScriptWhile(E($3), S($5)); }
    | FOR LPAREN OptionalExpression SEMICOLON OptionalExpression SEMICOLON OptionalExpression RPAREN Statement
      { $$ = new RKScriptFor(E($3), E($7), E($5), S($9)); }
    | FOR LPAREN VAR VariableDeclarationList SEMICOLON OptionalExpression SEMICOLON OptionalExpression RPAREN
      Statement
      { $$ = new RKScriptFor(EL($4), E($8), E($6), S($10)); }
    | FOR LPAREN LeftHandSideExpression IN Expression RPAREN Statement
      { $$ = new RKScriptForIn(E($3), E($5), S($7), 0); }
    | FOR LPAREN VAR VariableDeclaration IN Expression RPAREN Statement
      { $$ = new RKScriptForIn(E($4), E($6), S($8), 1); }
    ;

OptionalExpression
    : %empty { $$ = nullptr; }
    | Expression
    ;

ContinueStatement
    : CONTINUE SemicolonCheck SEMICOLON { $$ = new RKScriptContinue(); }
    ;

BreakStatement
    : BREAK SemicolonCheck SEMICOLON { $$ = new RKScriptBreak(); }
    ;

ReturnStatement
    : RETURN SemicolonCheck SEMICOLON { $$ = new RKScriptReturn(nullptr); }
    | RETURN SemicolonCheck Expression SemicolonCheck SEMICOLON { $$ = new RKScriptReturn(E($3)); }
    ;

WithStatement
    : WITH LPAREN Expression RPAREN Statement { $$ = new RKScriptWith(E($3), S($5)); }
    ;

SwitchStatement
    : SWITCH LPAREN Expression RPAREN LBRACE CaseBlock RBRACE { $$ = new RKScriptSwitch(E($3), CB($6)); }
    ;

CaseBlock
    : CaseClauses
    | CaseClauses DefaultClause { CB($1)->Append(C($2)); $$ = $1; }
    ;

CaseClauses
    : CaseClause { $$ = new RKScriptCaseBlock(C($1)); }
    | CaseClauses CaseClause { CB($1)->Append(C($2)); $$ = $1; }
    ;

CaseClause
    : CASE Expression COLON { $$ = new RKScriptCase(E($2), nullptr); }
    | CASE Expression COLON StatementList { $$ = new RKScriptCase(E($2), SL($4)); }
    ;

DefaultClause
    : DEFAULT COLON StatementList { $$ = new RKScriptCase(nullptr, SL($3)); }
    ;

FunctionDeclaration
    : FUNCTION IDENTIFIER LPAREN RPAREN Block
      { $$ = new RKScriptFunctionDefinition(ID($2), nullptr, S($5)); }
    | FUNCTION IDENTIFIER LPAREN FormalParameterList RPAREN Block
      { $$ = new RKScriptFunctionDefinition(ID($2), IL($4), S($6)); }
    ;

FormalParameterList
    : IDENTIFIER { $$ = new RKScriptIdentifierList(ID($1)); }
    | FormalParameterList COMMA IDENTIFIER { IL($1)->Append(ID($3)); $$ = $1; }
    ;

SemicolonCheck
    : %empty { parser.SemicolonCheck(); $$ = nullptr; }
    ;

Expression
    : AssignmentExpression
    | Expression COMMA AssignmentExpression { $$ = Op(RKScriptOpComma, $1, $3); }
    ;

AssignmentExpression
    : ConditionalExpression
    | LeftHandSideExpression ASSIGN AssignmentExpression { $$ = Op(RKScriptOpAssign, $1, $3); }
    | LeftHandSideExpression PLUS_ASSIGN AssignmentExpression { $$ = Op(RKScriptOpAddAssign, $1, $3); }
    | LeftHandSideExpression MINUS_ASSIGN AssignmentExpression { $$ = Op(RKScriptOpSubtractAssign, $1, $3); }
    | LeftHandSideExpression STAR_ASSIGN AssignmentExpression { $$ = Op(RKScriptOpMultiplyAssign, $1, $3); }
    | LeftHandSideExpression SLASH_ASSIGN AssignmentExpression { $$ = Op(RKScriptOpDivideAssign, $1, $3); }
    | LeftHandSideExpression BITAND_ASSIGN AssignmentExpression { $$ = Op(RKScriptOpBitAndAssign, $1, $3); }
    | LeftHandSideExpression BITOR_ASSIGN AssignmentExpression { $$ = Op(RKScriptOpBitOrAssign, $1, $3); }
    | LeftHandSideExpression BITXOR_ASSIGN AssignmentExpression { $$ = Op(RKScriptOpBitXorAssign, $1, $3); }
    | LeftHandSideExpression PERCENT_ASSIGN AssignmentExpression { $$ = Op(RKScriptOpModuloAssign, $1, $3); }
    | LeftHandSideExpression SHL_ASSIGN AssignmentExpression { $$ = Op(RKScriptOpShiftLeftAssign, $1, $3); }
    | LeftHandSideExpression SHR_ASSIGN AssignmentExpression { $$ = Op(RKScriptOpShiftRightAssign, $1, $3); }
    | LeftHandSideExpression USHR_ASSIGN AssignmentExpression
      { $$ = Op(RKScriptOpShiftRightUnsignedAssign, $1, $3); }
    ;

ConditionalExpression
    : LogicalORExpression
    | LogicalORExpression QUESTION AssignmentExpression COLON AssignmentExpression
      { $$ = new RKScriptConditionalOperator(E($1), E($3), E($5)); }
    ;

LogicalORExpression
    : LogicalANDExpression
    | LogicalORExpression OR LogicalANDExpression { $$ = Op(RKScriptOpLogicalOr, $1, $3); }
    ;

LogicalANDExpression
    : BitwiseORExpression
    | LogicalANDExpression AND BitwiseORExpression { $$ = Op(RKScriptOpLogicalAnd, $1, $3); }
    ;

BitwiseORExpression
    : BitwiseXORExpression
    | BitwiseORExpression BITOR BitwiseXORExpression { $$ = Op(RKScriptOpBitOr, $1, $3); }
    ;

BitwiseXORExpression
    : BitwiseANDExpression
    | BitwiseXORExpression BITXOR BitwiseANDExpression { $$ = Op(RKScriptOpBitXor, $1, $3); }
    ;

BitwiseANDExpression
    : EqualityExpression
    | BitwiseANDExpression BITAND EqualityExpression { $$ = Op(RKScriptOpBitAnd, $1, $3); }
    ;

EqualityExpression
    : RelationalExpression
    | EqualityExpression EQ RelationalExpression { $$ = Op(RKScriptOpEqual, $1, $3); }
    | EqualityExpression NE RelationalExpression { $$ = Op(RKScriptOpNotEqual, $1, $3); }
    | EqualityExpression STRICT_EQ RelationalExpression { $$ = Op(RKScriptOpStrictEqual, $1, $3); }
    | EqualityExpression STRICT_NE RelationalExpression { $$ = Op(RKScriptOpStrictNotEqual, $1, $3); }
    ;

RelationalExpression
    : ShiftExpression
    | RelationalExpression LT ShiftExpression { $$ = Op(RKScriptOpLess, $1, $3); }
    | RelationalExpression GT ShiftExpression { $$ = Op(RKScriptOpGreater, $1, $3); }
    | RelationalExpression LE ShiftExpression { $$ = Op(RKScriptOpLessOrEqual, $1, $3); }
    | RelationalExpression GE ShiftExpression { $$ = Op(RKScriptOpGreaterOrEqual, $1, $3); }
    ;

ShiftExpression
    : AdditiveExpression
    | ShiftExpression SHL AdditiveExpression { $$ = Op(RKScriptOpShiftLeft, $1, $3); }
    | ShiftExpression SHR AdditiveExpression { $$ = Op(RKScriptOpShiftRight, $1, $3); }
    | ShiftExpression USHR AdditiveExpression { $$ = Op(RKScriptOpShiftRightUnsigned, $1, $3); }
    ;

AdditiveExpression
    : MultiplicativeExpression
    | AdditiveExpression PLUS MultiplicativeExpression { $$ = Op(RKScriptOpAdd, $1, $3); }
    | AdditiveExpression MINUS MultiplicativeExpression { $$ = Op(RKScriptOpSubtract, $1, $3); }
    ;

MultiplicativeExpression
    : UnaryExpression
    | MultiplicativeExpression STAR UnaryExpression { $$ = Op(RKScriptOpMultiply, $1, $3); }
    | MultiplicativeExpression SLASH UnaryExpression { $$ = Op(RKScriptOpDivide, $1, $3); }
    | MultiplicativeExpression PERCENT UnaryExpression { $$ = Op(RKScriptOpModulo, $1, $3); }
    ;

UnaryExpression
    : PostfixExpression
    | DELETE UnaryExpression { $$ = Op(RKScriptOpDelete, $2, nullptr); }
    | VOID UnaryExpression { $$ = Op(RKScriptOpVoid, $2, nullptr); }
    | TYPEOF UnaryExpression { $$ = Op(RKScriptOpTypeOf, $2, nullptr); }
    | INC UnaryExpression { $$ = Op(RKScriptOpPreIncrement, $2, nullptr); }
    | DEC UnaryExpression { $$ = Op(RKScriptOpPreDecrement, $2, nullptr); }
    | PLUS UnaryExpression { $$ = Op(RKScriptOpUnaryPlus, $2, nullptr); }
    | MINUS UnaryExpression { $$ = Op(RKScriptOpNegate, $2, nullptr); }
    | TILDE UnaryExpression { $$ = Op(RKScriptOpBitNot, $2, nullptr); }
    | NOT UnaryExpression { $$ = Op(RKScriptOpLogicalNot, $2, nullptr); }
    ;

PostfixExpression
    : LeftHandSideExpression
    | LeftHandSideExpression INC { $$ = Op(RKScriptOpPostIncrement, $1, nullptr); }
    | LeftHandSideExpression DEC { $$ = Op(RKScriptOpPostDecrement, $1, nullptr); }
    ;

LeftHandSideExpression
    : NewExpression
    | CallExpression
    ;

NewExpression
    : MemberExpression
    | NEW NewExpression { $$ = new RKScriptNew(E($2), nullptr); }
    ;

CallExpression
    : MemberExpression Arguments { $$ = new RKScriptFunctionCall(E($1), EL($2)); }
    | CallExpression Arguments { $$ = new RKScriptFunctionCall(E($1), EL($2)); }
    | CallExpression LBRACKET Expression RBRACKET { $$ = new RKScriptMemberSelection(E($1), E($3), 1); }
    | CallExpression DOT IDENTIFIER { $$ = new RKScriptMemberSelection(E($1), E($3), 0); }
    ;

MemberExpression
    : PrimaryExpression
    | MemberExpression LBRACKET Expression RBRACKET { $$ = new RKScriptMemberSelection(E($1), E($3), 1); }
    | MemberExpression DOT IDENTIFIER { $$ = new RKScriptMemberSelection(E($1), E($3), 0); }
    | NEW MemberExpression Arguments { $$ = new RKScriptNew(E($2), EL($3)); }
    ;

Arguments
    : LPAREN RPAREN { $$ = nullptr; }
    | LPAREN ArgumentList RPAREN { $$ = $2; }
    ;

ArgumentList
    : AssignmentExpression { $$ = new RKScriptExpressionList(E($1)); }
    | ArgumentList COMMA AssignmentExpression { EL($1)->Append(E($3)); $$ = $1; }
    ;

PrimaryExpression
    : THIS { $$ = new RKScriptThis(); }
    | IDENTIFIER
    | LITERAL
    | LPAREN Expression RPAREN { $$ = $2; }
    | LPAREN Expression error
      {
          if (!parser.PoppedDuringRecovery()) {
              // A complete expression followed by the wrong token: most
              // likely a missing ")".
              parser.ReportProblem(RKYACCParser::ProblemMissingParenthesis);
              $$ = new RKScriptThis();
              RKScriptGrammarDiscard($2);
          } else {
              parser.SetSkipStates(1);
              YYERROR;
          }
      }
    | FunctionExpression
    ;

FunctionExpression
    : FUNCTION LPAREN RPAREN Block { $$ = new RKScriptFunctionDefinition(nullptr, nullptr, S($4)); }
    | FUNCTION LPAREN FormalParameterList RPAREN Block
      { $$ = new RKScriptFunctionDefinition(nullptr, IL($3), S($5)); }
    ;

%%
