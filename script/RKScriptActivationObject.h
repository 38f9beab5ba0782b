#pragma once
// The scope object of one script-function call: the formal parameters and
// local variables as properties, and the arguments object, which reaches all
// actual arguments by index and aliases the formal parameters.
#include <cstdint>

#include "script/RKScriptObject.h"

class RKScriptIdentifierList;

class RKScriptActivationObject : public RKScriptObject {
public:
    class RKScriptArgumentObject : public RKScriptObject {
    public:
        RKScriptArgumentObject(RKScriptActivationObject* activation, RKScriptObject* callee);
        ~RKScriptArgumentObject() override;

        RKScriptObject* GetPrototype() override;
        int32_t GetObjectType() override;
        const RKScriptValue* Get(const RKString& name) override;
        bool Put(const RKString& name, const RKScriptValue& value) override;
        bool CanPut(const RKString& name) override;
        bool CanPutElement(uint32_t index) override;
        bool HasProperty(const RKString& name) override;
        bool Delete(const RKString& name) override;

        // What Get of the element's name answers when it is a stored value
        // (an aliased parameter's, or the object's own element), else null.
        const RKScriptValue* FindElement(uint32_t index);

        // Fills a new object (or one emptied for another call of its
        // activation): the arguments past the formal parameters, length and
        // callee, in that order.
        void Fill(RKScriptObject* callee);
        // Another call of the activation takes up this emptied object.
        void Attach(RKScriptActivationObject* activation, RKScriptObject* callee)
        {
            m_activation = activation;
            Fill(callee);
        }

        // The activation is ending: this object no longer reaches it. With
        // keepValues (a script still holds this object) the aliased
        // parameters become plain copies first.
        void Detach(bool keepValues);

    private:
        // The formal parameter aliased by an index name, or -1.
        int32_t AliasIndex(const RKString& name) const;

        RKScriptActivationObject* m_activation;
    };

    // The object takes a handle when a value first names it (a script sees
    // it only as the this value of a function called through a variable).
    RKScriptActivationObject(RKScriptIdentifierList* parameters, RKScriptValue* arguments, int32_t count,
                             RKScriptObject* callee);
    ~RKScriptActivationObject() override;

    // Reuse by the execution context that owns the object, for another call
    // of the same function. It can serve again when nothing outside the
    // context ever saw it: no handle, no arguments object, no enumeration,
    // no other reference. The context empties the values when the call ends
    // (the entries stay, and EndCall forgets the call's arguments); the next
    // call then sets the arguments through the values' own pointers, the
    // variables staying undefined.
    //
    // An arguments object that only the "arguments" property holds counts
    // as unseen too: EndCall empties it (its values go as they would with
    // it) and keeps it aside, and the next call that makes its arguments
    // object fills that one again, so what a script sees is a new object
    // made at the same moment.
    bool CanServeAgain() const
    {
        return PeekHandle() == 0 && GetReferenceCount() == 1 &&
               (m_argumentsPending ? !m_argumentObject : OnlyThePropertyHoldsArguments());
    }
    void EndCall();
    // Ends the arguments object kept aside (when the run that made it ends).
    void DropSpareArguments();
    void BeginCall(RKScriptIdentifierList* parameters, RKScriptValue* arguments, int32_t count,
                   RKScriptObject* callee);

    int32_t GetObjectType() override;
    // The execution context that created it deletes it.
    void FinalRelease() override;

    // The "arguments" property and its object are made when a script first
    // uses the name (or enumerates the activation); until then the object
    // answers as if they were there.
    const RKScriptValue* Get(const RKString& name) override;
    bool Put(const RKString& name, const RKScriptValue& value) override;
    bool CanPut(const RKString& name) override;
    bool CanPutElement(uint32_t index) override;
    bool HasProperty(const RKString& name) override;
    void PutDirect(const RKString& name, const RKScriptValue& value) override;
    bool Delete(const RKString& name) override;
    bool RemoveProperty(const RKString& name) override;
    PropertyEnumerator* CreatePropertyEnumerator() override;

    int32_t GetParameterCount() const;
    const RKString& GetParameterName(int32_t index) const;
    int32_t GetArgumentCount() const { return m_count; }
    // Whether a name is "arguments", whose value the table may not hold yet.
    static bool IsArgumentsName(const RKString& name);
    // Whether that value is still to be made (from then on the table answers).
    bool IsArgumentsPending() const { return m_argumentsPending; }
    // The arguments object once made (null before, and after it is gone).
    RKScriptArgumentObject* PeekArgumentObject() const { return m_argumentObject; }

private:
    // Makes the arguments object (when pending): answers the stored value.
    RKScriptValue* MakeArgumentObject();
    RKScriptValue* StoreArguments(const RKScriptValue& value);
    bool OnlyThePropertyHoldsArguments() const;

    RKScriptIdentifierList* m_parameters;
    RKScriptValue* m_arguments;
    int32_t m_count;
    RKScriptObject* m_callee;
    bool m_argumentsPending = false;
    RKScriptArgumentObject* m_argumentObject = nullptr;
    // An arguments object of an earlier call, emptied and detached, held
    // with one reference for the next call; or null.
    RKScriptArgumentObject* m_spareArguments = nullptr;
    // Where "arguments" was stored last, and the table's stamp then.
    RKScriptValue* m_argumentsValue = nullptr;
    uint64_t m_argumentsStamp = 0;
};
