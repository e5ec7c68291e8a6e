#pragma once
// The outcome of a step that may throw one of the value type's documented
// exception kinds: which kind it was and its message. Any other exception
// passes through, so that it fails the test or ends the fuzz run.
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace ZorTest {

enum class Failure { None, Runtime, Length, BadCast, BadTypeid };

struct Outcome {
    Failure kind;
    std::string message;
};

template <typename Step>
Outcome Attempt(Step&& step) {
    try {
        step();
        return {Failure::None, ""};
    } catch (const std::length_error& e) {
        return {Failure::Length, e.what()};
    } catch (const std::runtime_error& e) {
        return {Failure::Runtime, e.what()};
    } catch (const std::bad_cast& e) {
        return {Failure::BadCast, e.what()};
    } catch (const std::bad_typeid& e) {
        return {Failure::BadTypeid, e.what()};
    }
}

}  // namespace ZorTest
