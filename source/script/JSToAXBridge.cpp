/*
 * Presents one node of a JSObject tree through IDispatch. GetIDsOfNames numbers the names it
 * finds, and Invoke accepts only those numbers, turning each back into its name for Read, so a
 * caller must look a name up on the same bridge first. Nested Arrays and Objects come back as
 * further bridges that share ownership of the tree and may outlive their parent; other values go
 * through AXJSConverter. Exceptions raised while looking up or reading become failure codes before
 * they reach the COM caller.
 */
#include "script/JSToAXBridge.h"

#include <cwchar>
#include <new>
#include <stdexcept>
#include <utility>

#include "framework/EntryPointGuard.h"
#include "framework/Owners.h"
#include "framework/ReferenceCount.h"
#include "script/AXJSConverter.h"
#include "script/AnsiText.h"

namespace OrvexWebAPI {

namespace {

const char kLength[] = "length";

void RefuseFunction(const JSObject& value) {
    if (value.Kind() == JSObject::Function) throw std::invalid_argument("JSObject function not bridgeable");
}

VARIANT DispatchVariant(IDispatch* object) {
    VARIANT out;
    VariantInit(&out);
    out.vt = VT_DISPATCH;
    out.pdispVal = object;
    return out;
}

UniqueSafeArray TextArray(const std::vector<std::string>& texts) {
    UniqueSafeArray array(SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size())));
    if (!array) throw std::bad_alloc();
    for (size_t i = 0; i < texts.size(); ++i) {
        const UniqueBstr text(AnsiToBstr(texts[i]));
        LONG index = static_cast<LONG>(i);
        // SafeArrayPutElement stores its own copy of a BSTR, so the local one is still freed on
        // each round.
        if (FAILED(SafeArrayPutElement(array.get(), &index, text.get()))) throw std::bad_alloc();
    }
    return array;
}

}  // namespace

JSToAXBridge* JSToAXBridge::Create(const JSObject& value) {
    RefuseFunction(value);
    return OverTree(std::make_shared<JSObject>(value));
}

JSToAXBridge* JSToAXBridge::Create(JSObject&& value) {
    // Checked before the move, so a refused Function stays intact with the caller.
    RefuseFunction(value);
    return OverTree(std::make_shared<JSObject>(std::move(value)));
}

JSToAXBridge* JSToAXBridge::OverTree(Tree root) {
    // The node is taken first because root is empty once it has been moved into the constructor
    // call.
    const JSObject* node = root.get();
    return new JSToAXBridge(std::move(root), node);
}

JSToAXBridge::JSToAXBridge(Tree root, const JSObject* node) : root_(std::move(root)), node_(node) {}

STDMETHODIMP JSToAXBridge::QueryInterface(REFIID riid, void** object) {
    IUnknown* found = nullptr;
    if (riid == IID_IDispatch || riid == IID_IUnknown) {
        // Both interfaces derive from IUnknown; answering it through IDispatch each time keeps the
        // single identity pointer that COM requires.
        found = static_cast<IDispatch*>(this);
    } else if (riid == IID_IValueMembers) {
        found = static_cast<IValueMembers*>(this);
    }
    return AnswerQuery(found, object);
}

STDMETHODIMP_(ULONG) JSToAXBridge::AddRef() { return static_cast<ULONG>(++references_); }

STDMETHODIMP_(ULONG) JSToAXBridge::Release() {
    // The count is kept in a local because references_ is gone after the delete.
    const LONG left = --references_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

STDMETHODIMP JSToAXBridge::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_INVALIDARG;
    *count = 0;
    return S_OK;
}

STDMETHODIMP JSToAXBridge::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

STDMETHODIMP JSToAXBridge::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (ids == nullptr || (count > 0 && names == nullptr)) return E_POINTER;
    HRESULT outcome = S_OK;
    // The loop goes on after an unknown name, so every slot of ids is filled and one miss is
    // enough to make the outcome a failure.
    for (UINT i = 0; i < count; ++i) {
        ids[i] = IdOf(names[i]);
        if (ids[i] == DISPID_UNKNOWN) outcome = DISP_E_UNKNOWNNAME;
    }
    return outcome;
}

// A name in the table stays known: an Object's names never go, and whether an
// Array has a name depends on the name alone.
DISPID JSToAXBridge::IdOf(const wchar_t* wide) noexcept {
    try {
        std::string name = wide ? WideToAnsi(wide, wcslen(wide)) : std::string();
        const auto known = ids_.find(name);
        if (known != ids_.end()) return known->second;
        if (name.empty() || !node_->HasProperty(name)) return DISPID_UNKNOWN;
        // Room is reserved before the map gains its entry, so the push_back below cannot throw and
        // leave an id without a name. The first name gets id 1; the stored key pointers stay valid
        // when the map rehashes.
        names_.reserve(names_.size() + 1);
        const auto added = ids_.emplace(std::move(name), static_cast<DISPID>(names_.size() + 1)).first;
        names_.push_back(&added->first);
        return added->second;
    } catch (...) {
        return DISPID_UNKNOWN;
    }
}

STDMETHODIMP JSToAXBridge::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                  UINT*) {
    // The flags must be exactly a property read; a read combined with a method call is refused
    // too.
    if (id < 1 || static_cast<size_t>(id) > names_.size() || flags != DISPATCH_PROPERTYGET)
        return DISP_E_MEMBERNOTFOUND;
    // Returns before reading, so a caller that wants no result does not lengthen an array either.
    if (result == nullptr) return S_OK;
    try {
        *result = Read(*names_[static_cast<size_t>(id) - 1]);
        return S_OK;
    } catch (...) {
        return DISP_E_MEMBERNOTFOUND;
    }
}

// The reading of JSObject::Property, made without changing what others share.
VARIANT JSToAXBridge::Read(const std::string& name) {
    if (node_->Kind() != JSObject::Array) {
        const JSObject* member = node_->Find(name);
        if (member == nullptr) throw std::runtime_error("Property request on non-object");
        return Hand(*member);
    }
    if (name == kLength) return AXJSConverter::ToVariant(JSObject(static_cast<int32_t>(node_->ElementCount())));
    const int32_t index = ToIndex(name);
    if (index < 0) throw std::runtime_error("String not an integer");
    if (static_cast<size_t>(index) < node_->ElementCount()) return Hand(node_->ElementAt(static_cast<size_t>(index)));
    // Reached only past the end: reading "4" from an array of two makes it five long and yields
    // the new Null element, after which "length" reads 5.
    return AXJSConverter::ToVariant(OwnNode().Element(static_cast<uint32_t>(index)));
}

// Each read of a nested value hands out a new bridge, over the same tree.
VARIANT JSToAXBridge::Hand(const JSObject& member) {
    if (member.Kind() != JSObject::Array && member.Kind() != JSObject::Object) return AXJSConverter::ToVariant(member);
    // The new bridge starts with one reference, which passes to the VARIANT's receiver; sharing
    // root_ keeps member alive.
    return DispatchVariant(static_cast<IDispatch*>(new JSToAXBridge(root_, &member)));
}

// Reading past an array's end lengthens it for this bridge alone: a tree that
// other bridges share is copied first, so that none of them sees the growth
// and nothing they point into moves.
JSObject& JSToAXBridge::OwnNode() {
    if (root_.use_count() > 1) {
        // Only the shown node is copied, and it becomes the root of this bridge's own tree. The
        // old tree is let go after the copy is complete, so node_ is valid while it is read.
        root_ = std::make_shared<JSObject>(*node_);
        node_ = root_.get();
    }
    // The cast is allowed because Create and this method make every tree as a non-const JSObject.
    return const_cast<JSObject&>(*node_);
}

STDMETHODIMP JSToAXBridge::DescribeMembers(VARIANT_BOOL* isArray, SAFEARRAY** names) {
    if (isArray == nullptr || names == nullptr) return E_POINTER;
    *isArray = VARIANT_FALSE;
    *names = nullptr;
    // The outputs get their final values only after the listing has succeeded, so an exception
    // leaves them at false and null.
    return GuardEntryPoint([&] {
        UniqueSafeArray listed = TextArray(node_->PropertyNames());
        *isArray = node_->Kind() == JSObject::Array ? VARIANT_TRUE : VARIANT_FALSE;
        *names = listed.release();
    });
}

}  // namespace OrvexWebAPI
