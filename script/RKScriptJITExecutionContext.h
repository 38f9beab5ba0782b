#pragma once
// Runs compiled code on an operand stack. Its resume state is the
// instruction pointer, the operand stack and the pending call: an instruction
// that stops with status 5 leaves all three as they are, and the next Run
// executes that same instruction again.
//
// Function code keeps pointers to the values of its parameters and variables
// (the activation object's own entries), used while the activation object is
// the innermost scope and its table still has the stamp it had after Prepare;
// any other case looks names up along the scope chain. Contexts of function
// calls made by the instruction session are kept per thread after their call
// and serve the next calls, together with their activation object when
// nothing outside the context ever saw it.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptJITInstruction.h"
#include "script/RKScriptJITProgram.h"
#include "script/RKScriptObjectTable.h"
#include "script/RKScriptSession.h"

class RKScriptGlobalObject;
class RKScriptJITCode;
class RKScriptJITStandardFunctionInstance;
class RKScriptPropertyTable;
class RKScriptStandardArrayInstance;

// On whole cache lines: the fields of a call (see the members) then span
// the fewest lines.
class alignas(64) RKScriptJITExecutionContext : public RKScriptExecutionContext {
public:
    // Global code; the code is not owned.
    RKScriptJITExecutionContext(RKScriptSession* session, RKScriptJITCode* code);
    // Eval code; owned when ownsCode is set.
    RKScriptJITExecutionContext(RKScriptExecutionContext* parent, RKScriptJITCode* code, bool ownsCode);
    // Function code: runs the function object's compiled body.
    RKScriptJITExecutionContext(RKScriptExecutionContext* parent, RKScriptJITStandardFunctionInstance* function,
                                RKScriptValue* arguments, int32_t count, const RKScriptValue& thisValue);
    ~RKScriptJITExecutionContext() override;

    // Blocks come from a few this thread keeps (an expression makes and
    // ends a context per evaluation; the aligned allocation is slow).
    static void* operator new(std::size_t size, std::align_val_t align);
    static void operator delete(void* block, std::size_t size, std::align_val_t align) noexcept;

    // A context for function code as the constructor makes it, taken from
    // the contexts this thread keeps when there is one.
    static RKScriptJITExecutionContext* CreateForCall(RKScriptExecutionContext* parent,
                                                      RKScriptJITStandardFunctionInstance* function,
                                                      RKScriptValue* arguments, int32_t count,
                                                      const RKScriptValue& thisValue);
    // Plain calls: a call of function code whose context this thread kept
    // from the last call of the same program (a recursion, a loop calling a
    // function) is set up with only what such a call changes and ended the
    // same way; calls that find anything else take the general way.
    static void SetGeneralCallsOnly(bool on) { s_generalCallsOnly = on; }
    static bool GeneralCallsOnly() { return s_generalCallsOnly || PlainStepsOnly(); }

    int32_t Run() override;
    RKString GetSourceName() override;
    int32_t GetCurrentLine() override;
    void Prepare() override;
    void Discard() override;

    RKScriptJITCode* GetCode() const { return m_code; }
    int32_t GetInstructionPointer() const { return m_ip; }
    // Values on the operand stack above slot 0.
    int32_t GetStackDepth() const { return m_top; }
    int32_t GetStackSize() const { return static_cast<int32_t>(m_stack.size()); }
    bool IsCallPending() const { return m_callPending; }
    // Whether names of the function's parameters and variables are reached
    // without a lookup right now (tests).
    bool UsesLocalSlots() const { return LocalsUsable(); }
    // The program whose locals the kept activation object holds, or 0.
    uint64_t KeptProgram() const { return m_activationProgram; }
    // A program is gone: the contexts this thread keeps for its calls serve
    // any program from now on (else, a script compiled again would find
    // them all taken by its old functions and rebuild an activation object
    // on every call).
    static void ForgetProgram(uint64_t program);

    // For a subclass that keeps a finished context of global code for the
    // next run: EndForSpare leaves it holding nothing of its run (false: it
    // is to be deleted), StartGlobalCode then sets it up as the constructor
    // for global code does.
    bool EndForSpare();
    void StartGlobalCode(RKScriptSession* session, RKScriptJITCode* code);

    // The operand stack never grows past this many slots.
    static constexpr int32_t MaxStackSlots = 1 << 20;
    // Longest text a concatenation may build (the engine's one limit, see
    // RKScriptValue); longer ones fail with run-time error 1001.
    // Plain steps only (on this thread): every step runs its one general
    // definition (ExecuteStep), none of the fast handlers, so that the two
    // can be checked against each other. RK_SCRIPT_PLAIN_STEPS=1 starts a
    // thread with it on.
    static void SetPlainStepsOnly(bool on);
    static bool PlainStepsOnly();
    static void SetMaxStringLength(int32_t length);
    static int32_t GetMaxStringLength();

private:
    static inline constinit thread_local bool s_generalCallsOnly = false;
    using Step = RKScriptJITProgram::Step;
    struct KnownArray;

    // Where a name was found along the scope chain: the scope object, and
    // its stored value when Get and Put of that scope would answer with it
    // (else the scope's own operations are asked). No scope: not found.
    struct Found {
        RKScriptObject* scope;
        RKScriptValue* own;
    };

    void Loop();
    // Run, once a run of the thread's object table is under way.
    int32_t RunWhileRunning();
    // One plain step with the context's own instruction pointer and top;
    // false to stop (the instruction pointer then rests on the step).
    bool ExecuteStep(const Step& step);
    // The value of a fast step's operand when it needs no lookup, or null.
    const RKScriptValue* OperandValue(const Step& source, const RKScriptValue* constant, int32_t local) const
    {
        return constant ? constant : OperandPlace(source, local);
    }
    // A value the fast steps copy: nothing to allocate or convert.
    static bool IsPlainCopy(const RKScriptValue& value)
    {
        return value.GetKind() != RKScriptKindString && value.GetKind() != RKScriptKindReference;
    }
    // A place the fast steps overwrite: it holds nothing to release.
    static bool IsPlainPlace(const RKScriptValue& value) { return value.GetKind() < RKScriptKindString; }
    // Or it holds the object the new value names (the reference stays).
    static bool CanOverwrite(const RKScriptValue& place, const RKScriptValue& value)
    {
        return place.GetKind() < RKScriptKindString ||
               (place.GetKind() == RKScriptKindObject && value.GetKind() == RKScriptKindObject &&
                place.GetHandle() == value.GetHandle());
    }
    void EnsureStackRoom();
    void GrowStack(int32_t needed);
    RKScriptValue& PushSlot()
    {
        if (++m_top >= static_cast<int32_t>(m_stack.size()))
            GrowStack(m_top + 1);
        return m_stack[m_top];
    }
    void Pop()
    {
        if (m_top <= 0)
            StackUnderflow();
        --m_top;
    }
    RKScriptValue& Top()
    {
        if (m_top <= 0)
            StackUnderflow();
        return m_stack[m_top];
    }
    // The value below the top (the left operand of a binary step).
    RKScriptValue& Below()
    {
        if (m_top <= 1)
            StackUnderflow();
        return m_stack[m_top - 1];
    }
    [[noreturn]] void StackUnderflow();

    bool LocalsUsable() const
    {
        return m_activationProgram && m_scopes.size() == 2 && m_scopes[1] == m_activationScope &&
               m_activationTable->GetStamp() == m_localStamp;
    }
    // A name along the scope chain; step (null for a name computed at run
    // time) brings the local index and the global object's cache.
    // reading: only the value is wanted (a scope whose own properties answer
    // first is then read directly).
    Found FindName(const Step* step, const RKString& name, bool reading = false);
    // The answers of FindName that need no lookup, for the fast steps: a
    // local of the function, or the global object's remembered entry when
    // no scope before the global object can hold the name; otherwise no
    // scope. They rest on the state RefreshQuick notes, taken again after
    // everything but a fast step (fast steps change no scope, add or
    // remove no property and release no value, so nothing can end or
    // reshape a table under them).
    Found QuickFind(const Step& step) const
    {
        if (m_quickLocals) {
            if (step.local >= 0)
                return {m_activationScope, m_locals[step.local]};
            if (step.argumentsName)
                return {m_argumentsValue ? m_activationScope : nullptr, m_argumentsValue};
        }
        if (step.cacheStamp != m_quickGlobalStamp)
            return {nullptr, nullptr};
        return {m_plainGlobal, step.cacheEntry->value};
    }
    // (Inline: it runs after every plain step.)
    void RefreshQuick()
    {
        m_quickLocals = LocalsUsable();
        const size_t globalDepth = m_quickLocals ? 2 : 1;
        m_quickGlobalStamp = m_globalTable && m_scopes.size() == globalDepth && m_scopes[0] == m_plainGlobal
                                 ? m_globalTable->GetStamp()
                                 : kNoStamp;
    }
    RKScriptValue* OperandPlace(const Step& source, int32_t local) const
    {
        if (local >= 0 && m_quickLocals)
            return m_locals[local];
        return QuickFind(source).own;
    }
    RKScriptValue* GlobalOwnProperty(const Step* step, const RKString& name);

    // Steps; each answers true to go on.
    // The session's break check: false when the run is to be suspended
    // (status 5); throws error 1002 when it is to be abandoned. The base
    // check of the engine's own sessions starts with a count, asked here
    // without a call; CheckBreakAfterCount is the rest of the check.
    bool CheckBreak();
    bool BreakCountPasses() const { return m_plainBreakCheck && RKScriptSession::BreakCountPasses(); }
    bool CheckBreakAfterCount();
    // The rest of the break check of a BranchIf run by a fast step, after a
    // count that did not pass: the known condition is put in the slot where
    // the BranchIf finds it. False when the run stops there.
    bool CheckBranchWithCondition(bool taken, const Step* branch, int32_t slot);
    bool Branch(const Step& step, bool conditional);
    bool CompareBranch(const Step& step);
    void StepName(const Step& step);
    void Binary(int32_t opcode);
    // A binary instruction on two numbers (Add included), as the
    // instruction leaves its result: a number, or a flag for comparisons.
    static void NumberOperation(int32_t opcode, double a, double b, RKScriptValue& result);
    void Add();
    // The concatenation of two texts as Add makes it (the longest text a
    // script may build is checked), attached to the target with no
    // attributes.
    static void JoinInto(const RKScriptValue& left, const RKScriptValue& right, RKScriptValue& target);
    static char* NewJoinedText(const char* left, int32_t a, const char* right, int32_t b);
    // Whether Add joins the two as texts without a conversion that could
    // run script code: one is a String, the other a String or a Number.
    static bool JoinsAsTexts(const RKScriptValue& left, const RKScriptValue& right)
    {
        const int32_t a = left.GetKind();
        const int32_t b = right.GetKind();
        return (a == RKScriptKindString && (b == RKScriptKindString || b == RKScriptKindNumber)) ||
               (b == RKScriptKindString && a == RKScriptKindNumber);
    }
    // Add of two such operands: the joined text into left, which keeps its
    // attributes.
    static void JoinTexts(RKScriptValue& left, const RKScriptValue& right);
    // Add followed by the Set of the variable the left operand was read
    // from, when that variable alone holds the text: the right operand's
    // text appended to the variable's own. False, with nothing changed,
    // when the two steps must run as they are.
    bool AppendToVariable(const Step& set, RKScriptValue& left, const RKScriptValue& right);
    void GetName(const Step* step, const RKString& name, RKScriptValue& slot);
    // The own property of a step's name, found with the bucket the step
    // keeps (GetOwnProperty for a number's name).
    RKScriptValue* OwnNamed(const Step& step, RKScriptObject* object, const RKString& name);
    // Past the own properties of a plain object (the object must be one)
    // without the name: the entry of the first prototype that has it, or
    // null when none has it; answered is false when the chain holds an
    // object whose operations must be asked (Get: anything but plain
    // objects; CanPut: anything but plain objects and the Object
    // prototype), or the name is a number's. The step remembers the chain
    // for the next time.
    RKScriptPropertyTable::Entry* PrototypeEntry(const Step& step, RKScriptObject* object, const RKString& name,
                                                 bool forPut, bool& answered);
    // PrototypeEntry when the chain remembered is not the one there, from
    // the object's prototype.
    [[gnu::noinline]] RKScriptPropertyTable::Entry* SearchPrototypes(const Step& step, RKScriptObject* prototype,
                                                                     const RKString& name, bool forPut,
                                                                     bool& answered);
    // The value Get of a plain object finds by looking up entries only, or
    // null when its Get is to be asked.
    const RKScriptValue* PlainGet(const Step& step, RKScriptObject* object, const RKString& name);
    // PlainGet past the own properties.
    [[gnu::noinline]] const RKScriptValue* PrototypeGet(const Step& step, RKScriptObject* object,
                                                        const RKString& name);
    void GetMember(const Step& step);
    void SetName(const Step* step, const RKString& name, RKScriptValue& value);
    void SetMember(const Step& step);
    void DeleteName(const RKString& name);
    void DeleteMember(const RKString* name);
    void TypeOf(RKScriptValue& slot);
    void Enumerate();
    void ForInDrop();
    bool CallStep(const Step& step);
    bool DirectCall(RKScriptJITStandardFunctionInstance* function, RKScriptValue* arguments, bool construct);
    // The kept context of the function's program set up for a call from
    // this context as CreateForCall, Prepare and the this value of
    // DirectCall together would (arguments from this context's slots), or
    // null when the call takes the general way.
    RKScriptJITExecutionContext* TakeForPlainCall(RKScriptJITStandardFunctionInstance* function,
                                                  RKScriptValue* arguments, bool construct);
    // Discard of a context whose run ended with no record of a call, no
    // scope left and its activation object unseen; else Discard itself.
    void EndPlainCall();
    void KeepCallContext(RKScriptExecutionContext* callee);
    void PreparePlainCall(const Step& step);
    void PrepareMemberCall(const Step& step);
    void TakeArguments();
    void DropArguments();
    bool FinishCall(int32_t status);
    void ClearPendingCall()
    {
        m_callPending = false;
        if (m_callee)
            SetCallee(nullptr);
        m_callThis.SetUndefined();
        m_callCount = 0;
    }
    void SetCallee(RKScriptObject* callee)
    {
        if (callee)
            callee->AddRef();
        RKScriptObject* old = m_callee;
        m_callee = callee;
        if (old)
            old->Release();
    }
    // The plain array an object value names and the element number a key
    // names (a whole number below a million, whose name is its digits), or
    // null. The arrays found are remembered by handle with the epoch of the
    // object table they were found under.
    RKScriptStandardArrayInstance* ArrayElement(const RKScriptValue& objectSlot, const RKScriptValue& key,
                                                uint32_t& index)
    {
        if (objectSlot.GetKind() != RKScriptKindObject || !ElementNumber(key, index))
            return nullptr;
        const RKScriptHandle handle = objectSlot.GetHandle();
        const KnownArray& known = m_arrays[handle % kKnownArrays];
        if (handle && known.handle == handle && m_objectTable && known.epoch == m_objectTable->GetEpoch())
            return known.array;
        return FindArray(handle);
    }
    RKScriptStandardArrayInstance* FindArray(RKScriptHandle handle);
    // Whether CanPutElement of an element a plain array lacks is true, as it
    // is while no prototype of arrays holds a property named by a number.
    // The prototypes are found once per run of the loop (the standard
    // objects stay while it runs) and answer while their tables show the
    // stamps they had then.
    bool ElementsFreeAbove(RKScriptStandardArrayInstance* array)
    {
        const ElementChain& chain = m_elementChain;
        if (m_elementChainDepth >= 0) {
            bool same = true;
            for (int32_t i = 0; i < m_elementChainDepth; ++i)
                same = same && chain.tables[i]->GetStamp() == chain.stamps[i];
            if (same)
                return true;
        }
        return FindElementChain(array);
    }
    bool FindElementChain(RKScriptStandardArrayInstance* array);
    static bool ElementNumber(const RKScriptValue& key, uint32_t& index)
    {
        if (key.GetKind() != RKScriptKindNumber)
            return false;
        const double number = key.GetNumber();
        if (!(number >= 0.0 && number < 1000000.0))
            return false;
        index = static_cast<uint32_t>(number);
        return static_cast<double>(index) == number;
    }
    // The stored element a key names in a plain array, or in the arguments
    // object of this call, when Get of its name answers that value; or null.
    // A remembered array answers here; the rest is OtherElement.
    const RKScriptValue* KnownElement(const RKScriptValue& objectSlot, const RKScriptValue& key)
    {
        uint32_t index;
        if (objectSlot.GetKind() != RKScriptKindObject || !ElementNumber(key, index))
            return nullptr;
        const RKScriptHandle handle = objectSlot.GetHandle();
        const KnownArray& known = m_arrays[handle % kKnownArrays];
        if (handle && known.handle == handle && m_objectTable && known.epoch == m_objectTable->GetEpoch())
            return PlaceIn(m_arrays[handle % kKnownArrays], index);
        return OtherElement(handle, index);
    }
    // FindIndexValue of the element in a remembered array: from the run of
    // places it reached last while that run is still the table's, without
    // the lookups that lead there.
    // (Always inline: every element read and store of the fast steps.)
    [[gnu::always_inline]] RKScriptValue* PlaceIn(KnownArray& known, uint32_t index)
    {
        const uint32_t offset = index - known.run.first;
        if (offset < known.run.count && known.table->GetElementPlaces() == known.places)
            return RKScriptPropertyTable::IsEmptyPlace(known.run, offset) ? nullptr : &known.run.values[offset];
        return FindPlace(known, index);
    }
    RKScriptValue* FindPlace(KnownArray& known, uint32_t index);
    // The element of an array ArrayElement has just answered.
    RKScriptValue* ElementPlace(const RKScriptValue& objectSlot, uint32_t index)
    {
        return PlaceIn(m_arrays[objectSlot.GetHandle() % kKnownArrays], index);
    }
    const RKScriptValue* OtherElement(RKScriptHandle handle, uint32_t index);
    // The own property (the step's name) of the object a value names when
    // its Get answers it from its table and something besides the value
    // holds the object; the step remembers the entry.
    const RKScriptValue* KnownOwnProperty(const RKScriptValue& objectSlot, const Step& step);
    // The innermost scope object whose HasProperty is true, or null.
    RKScriptObject* FindScope(const RKString& name);
    // The name in a stack slot (converted to a string when it is not one).
    const RKString& SlotName(RKScriptValue& slot);

    // Function code: the activation object (made, or kept from the last call
    // of the same code) and the pointers to its locals.
    void PrepareActivation(RKScriptGlobalObject* global);
    // Back to the state of a new context, for the next call (false when
    // something could not be released; the context is then deleted). While
    // a script runs, a this value naming the global object is kept (the
    // global object's lifetime is its owner's affair, and the next call's
    // this is mostly the same); the outermost run gives it back at its end,
    // with the arguments object the activation kept aside.
    bool EndForReuse();
    // The fields a finished call leaves, as a new context has them.
    void ClearCallFields();
    // PushScope; exact: the object's class keeps the base reference count.
    void PushKnownScope(RKScriptObject* object, bool exact)
    {
        if (!exact || m_scopes.size() == m_scopes.capacity()) {
            PushScope(object);
            return;
        }
        object->RKScriptObject::AddRef();
        m_scopes.push_back(object);
    }
    void ReleaseKeptThis();
    bool IsGlobalObjectValue(const RKScriptValue& value) const
    {
        return m_plainGlobal && value.GetKind() == RKScriptKindObject && value.GetHandle() != 0 &&
               value.GetHandle() == m_plainGlobal->PeekHandle();
    }

    // What every call reads or writes comes first, packed onto as few
    // cache lines as the fields allow (a recursion walks one context per
    // level); the operand stack's slots follow, then what few calls use.
    RKScriptJITCode* m_code;
    RKScriptJITProgram* m_program = nullptr;
    int32_t m_ip = 0;
    int32_t m_top = 0;
    int32_t m_status = 0;
    // Scopes that Prepare pushed; EndWith never removes these.
    int32_t m_baseScopes = 0;
    // The session's global object when it is a plain one (its own entries
    // answer Get and Put), else null.
    RKScriptObject* m_plainGlobal = nullptr;
    RKScriptPropertyTable* m_globalTable = nullptr;

    // What QuickFind may use: the locals, and the global object's stamp
    // (kNoStamp when names are not to be looked for there without a lookup).
    static constexpr uint64_t kNoStamp = ~uint64_t(0);
    uint64_t m_quickGlobalStamp = kNoStamp;
    bool m_quickLocals = false;
    bool m_ownsCode;
    // Made by CreateForCall: may be kept for another call.
    bool m_reusable = false;
    // The caller set the global object's and the break check's facts, which
    // Prepare then takes as they are.
    bool m_sessionFactsKnown = false;
    // The session's break check is the base one (asked without the call).
    bool m_plainBreakCheck = false;
    bool m_callPending = false;
    // Calls take the general way (GeneralCallsOnly when the loop started).
    bool m_generalCalls = true;
    // The pending call's arguments: the operand stack's slots from
    // m_callBase on, just above the top.
    int32_t m_callBase = 0;
    int32_t m_callCount = 0;
    // Held (one reference) while the call is pending.
    RKScriptObject* m_callee = nullptr;

    RKScriptObject* m_activationScope = nullptr; // the activation object
    const RKScriptPropertyTable* m_activationTable = nullptr;
    uint64_t m_localStamp = 0;
    // The activation's "arguments" once made by a lookup while the locals
    // were usable (the stamp then moves on with it), else null.
    RKScriptValue* m_argumentsValue = nullptr;
    // The program the activation object's entries were made for (and
    // m_locals found), or 0.
    uint64_t m_activationProgram = 0;
    // The object table of the run (taken when the loop starts).
    RKScriptObjectTable* m_objectTable = nullptr;

    // The places of a few values kept in the context itself (most functions
    // have few locals).
    using ValuePlaces = RKScriptInlinePointers<RKScriptValue, 6>;
    // The values of the function's parameters and variables (indices of the
    // program's locals), valid while LocalsUsable.
    ValuePlaces m_locals;
    RKScriptValue m_callThis;
    // How many prototypes of arrays m_elementChain holds (-1: not yet in
    // this run of the loop; every run of the loop writes it).
    int32_t m_elementChainDepth = -1;
    // A for-in loop ran since m_enumerationRoom was last cleared: while
    // false, it is empty (cleared without reading it).
    bool m_enumerated = false;

    // The operand stack: the few slots most code needs lie in the context
    // itself (a call then touches no other block for them); a deeper one
    // moves to the heap and stays there. Slots past the size are undefined.
    class OperandStack {
    public:
        OperandStack() = default;
        ~OperandStack()
        {
            if (m_data != m_inline)
                delete[] m_data;
        }
        OperandStack(const OperandStack&) = delete;
        OperandStack& operator=(const OperandStack&) = delete;
        size_t size() const { return m_size; }
        RKScriptValue* data() { return m_data; }
        RKScriptValue& operator[](size_t i) { return m_data[i]; }
        RKScriptValue* begin() { return m_data; }
        RKScriptValue* end() { return m_data + m_size; }
        // As a vector's resize: slots given up release what they hold, new
        // ones are undefined, kept ones stay.
        void resize(size_t size)
        {
            for (size_t i = size; i < m_size; ++i)
                m_data[i] = RKScriptValue();
            if (size > m_capacity)
                Reserve(size);
            m_size = size;
        }

    private:
        static constexpr size_t kInline = 8;
        void Reserve(size_t capacity);
        // The slots in use first, the unused tail of the inline ones last.
        RKScriptValue* m_data = m_inline;
        size_t m_size = 0;
        size_t m_capacity = kInline;
        RKScriptValue m_inline[kInline];
    };
    OperandStack m_stack;

    // Past the operand stack: what few calls use.
    std::vector<int32_t> m_enumerationRoom;
    // The prototypes of arrays as ElementsFreeAbove found them (see
    // m_elementChainDepth).
    struct ElementChain {
        static constexpr int32_t kDepth = 2;
        const RKScriptPropertyTable* tables[kDepth] = {};
        uint64_t stamps[kDepth] = {};
    };
    ElementChain m_elementChain;

    RKString m_nameBuffer;

    // Written only by the programs that have SetRegister (see EndForReuse);
    // here, away from what every call touches.
    RKScriptValue m_registers[4];

    // The arrays last found by handle (loops mostly walk a few, or the rows
    // of a table), each good while the object table shows its epoch. The
    // table is made by the first array found: until then the context points
    // at a shared empty one (never written), so a deep recursion of
    // functions that touch no array keeps its contexts small.
    struct KnownArray {
        RKScriptHandle handle = 0;
        uint64_t epoch = 0;
        RKScriptStandardArrayInstance* array = nullptr;
        RKScriptPropertyTable* table = nullptr; // the array's
        // The run of places reached last, and the table's ElementPlaces
        // then (count 0: none).
        uint32_t places = 0;
        RKScriptPropertyTable::ElementRun run;
    };
    static constexpr uint32_t kKnownArrays = 128;
    static KnownArray* NoKnownArrays();
    KnownArray* m_arrays = NoKnownArrays();
};
