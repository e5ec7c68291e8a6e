#pragma once
// The control's own dynamically typed value, shaped like script values.
// Every result, callback argument and callback answer is one; it becomes an
// automation value only at the border (AXJSConverter).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace OrvexWebAPI {

class JSObject {
public:
    enum KindCode : uint32_t {
        Int = 0,
        Bool = 1,
        Double = 2,
        String = 3,
        Null = 4,
        Array = 5,
        Function = 6,
        Object = 7,
    };

    using List = std::vector<JSObject>;
    using Table = std::unordered_map<std::string, JSObject>;
    // The callable writes its answer into the third argument.
    using Callable = bool (*)(void* context, const List& arguments, JSObject& result);

    JSObject() = default;
    explicit JSObject(int32_t value);
    explicit JSObject(double value);
    explicit JSObject(bool value);
    JSObject(const char* text, size_t length);
    explicit JSObject(const char* text);
    explicit JSObject(const std::string& text);
    // Throws std::bad_typeid when callable is null.
    JSObject(Callable callable, void* context);

    // An Object without properties (a script object with no data members).
    static JSObject EmptyObject();

    JSObject(const JSObject& other);
    JSObject(JSObject&& other) noexcept;
    JSObject& operator=(JSObject other) noexcept;
    ~JSObject();

    void swap(JSObject& other) noexcept;

    JSObject& Property(const std::string& name);
    JSObject& Element(uint32_t index);
    bool HasProperty(const std::string& name) const;
    bool Call(const List& arguments, JSObject& result) const;
    void MakeArray();

    int32_t ToInt() const;
    double ToDouble() const;
    bool ToBool() const;
    const std::string& GetString() const;
    KindCode Kind() const { return kind_; }

    // For readers that walk a value without changing it (the bridge, which
    // shares what it reads, and tests). ElementCount: the elements of an
    // Array, else 0. Find: an Object's property, or null for a missing name
    // or another kind. ElementAt: an Array's element below ElementCount(),
    // else it throws. PropertyNames: an Object's names in byte order, else none.
    size_t ElementCount() const;
    const JSObject* Find(const std::string& name) const;
    const JSObject& ElementAt(size_t index) const;
    std::vector<std::string> PropertyNames() const;

private:
    void BecomeObject();
    void BecomeArray();

    KindCode kind_ = Null;
    int32_t int_ = 0;
    uint8_t bool_ = 0;
    double double_ = 0.0;
    std::unique_ptr<std::string> text_;
    std::unique_ptr<List> elements_;
    Callable callable_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<Table> properties_;
};

inline void swap(JSObject& a, JSObject& b) noexcept { a.swap(b); }

// Reads a signed 32-bit decimal integer from the start of name as formatted
// stream input does; throws std::runtime_error("String not an integer").
int32_t ToIndex(const std::string& name);

}  // namespace OrvexWebAPI
