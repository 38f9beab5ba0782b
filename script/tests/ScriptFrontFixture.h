#pragma once
// Shared helpers of the value, object, tree, lexer and parser tests: an
// application whose standard object set holds an object table (no standard
// objects needed), a plain session with a global object and a context to run
// tree nodes against, and small test nodes and objects.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptExpression.h"
#include "script/RKScriptGlobalObject.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptObjectTable.h"
#include "script/RKScriptParser.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptSession.h"
#include "script/RKScriptStandardObjects.h"
#include "script/RKScriptValue.h"
#include "script/RKScriptVisitor.h"

class TableFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = std::make_unique<RKTestApp>();
        m_objects = std::make_unique<RKScriptStandardObjects>();
        m_app->SetStandardObjectSet(m_objects.get());
    }
    void TearDown() override
    {
        m_objects->Release();
        m_app->SetStandardObjectSet(nullptr);
        m_objects.reset();
        m_app.reset();
    }
    RKScriptObjectTable* Table() { return RKScriptObjectTable::Current(); }

    std::unique_ptr<RKTestApp> m_app;
    std::unique_ptr<RKScriptStandardObjects> m_objects;
};

// A table, a global object, a plain session and a global-code context.
class ContextFixture : public TableFixture {
protected:
    void SetUp() override
    {
        TableFixture::SetUp();
        m_global = std::make_unique<RKScriptGlobalObject>();
        m_session = std::make_unique<RKScriptSession>(nullptr, m_global.get(), nullptr, nullptr);
        m_context = std::make_unique<RKScriptExecutionContext>(m_session.get(), nullptr, GlobalCode);
    }
    void TearDown() override
    {
        m_context.reset();
        m_session.reset();
        if (m_global)
            m_global->ClearProperties();
        m_global.reset();
        TableFixture::TearDown();
    }
    RKScriptExecutionContext* Context() { return m_context.get(); }

    std::unique_ptr<RKScriptGlobalObject> m_global;
    std::unique_ptr<RKScriptSession> m_session;
    std::unique_ptr<RKScriptExecutionContext> m_context;
};

// A native function: its call leaves a fixed value as the result (status 3).
class FixedFunction : public RKScriptObject {
public:
    explicit FixedFunction(const RKScriptValue& value) : m_value(value) {}
    int32_t GetObjectType() override { return RKScriptTypeBuiltInFunction; }
    RKScriptStatus& Call(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                         const RKScriptValue&) override
    {
        ++calls;
        context->SetReturnValue(m_value);
        status.Set(RKScriptStatusReturn);
        return status;
    }
    int calls = 0;

private:
    RKScriptValue m_value;
};

// An expression node for tests: evaluates to a fixed value (a Reference
// included), suspends a given number of times first, counts evaluations.
class TestExpression : public RKScriptExpression {
public:
    explicit TestExpression(const RKScriptValue& value, int suspensions = 0, int* evaluations = nullptr)
        : m_value(value), m_suspensions(suspensions), m_evaluations(evaluations)
    {
    }
    void Accept(RKScriptVisitor&) override {}
    void Dump(int32_t) override {}
    RKScriptStatus& Evaluate(RKScriptStatus& status, RKScriptValue& result, RKScriptExecutionContext*) override
    {
        if (m_evaluations)
            ++*m_evaluations;
        if (m_suspensions > 0) {
            --m_suspensions;
            status.Set(RKScriptStatusSuspended);
            return status;
        }
        result.Assign(m_value);
        status.Set(RKScriptStatusNormal);
        return status;
    }

private:
    RKScriptValue m_value;
    int m_suspensions;
    int* m_evaluations;
};

// A visitor that walks with the default operations only.
class WalkingVisitor : public RKScriptVisitor {
public:
    virtual ~WalkingVisitor() = default;
};

inline std::string ToText(const RKScriptValue& value)
{
    RKString text;
    value.ToString(text);
    return text.GetText();
}

inline bool IsNegativeZero(double x)
{
    return x == 0.0 && std::signbit(x);
}
