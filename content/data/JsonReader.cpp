/*
 * Pulls typed values out of a parsed JSON document, checking type and range on the way and
 * gathering problems in one shared list instead of stopping at the first. The single-value readers
 * look their member up through Member, which marks it as read, then either write the output or
 * record a problem and leave the output as it was, so a default set beforehand survives. Object
 * hands out a guard for one JSON object; when the guard is destroyed, Close compares the marks
 * with what the object holds and reports the members nobody asked for. A guard must therefore
 * outlive the reads of its object.
 */
#include "content/data/JsonReader.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <sstream>

#include "engine/core/PrintableText.h"

namespace content {

using nlohmann::json;

// Cuts the text to a bounded printable form before quoting it, because it may come straight from
// the file and end up in a log.
std::string Quote(const std::string& s) {
    return "'" + engine::PrintableText(s, engine::kQuotedValueMaxBytes) + "'";
}

// The three number types share one name, since a person editing the file doesn't see how the
// parser stored a number.
std::string TypeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "true/false";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return "a number";
        default:
            return "something else";
    }
}

// ---- objects and the members read from them ----

JsonReader::Members::Members(JsonReader* reader, const json* object, std::string path,
                             std::size_t firstProblem)
    : m_reader(reader),
      m_object(object),
      m_path(std::move(path)),
      m_firstProblem(firstProblem),
      m_exceptions(std::uncaught_exceptions()) {}

// A guard from a failed Object call has no reader, so nothing is closed for a value that wasn't an
// object.
JsonReader::Members::~Members() {
    if (m_reader) m_reader->Close(*this);
}

JsonReader::Members JsonReader::Object(const json& j, const std::string& path) {
    if (!j.is_object()) {
        Fail(path, "should be an object, not " + TypeName(j));
        return Members(nullptr, nullptr, {}, 0);
    }
    // The current problem count is remembered as the place where Close later inserts this object's
    // unknown members.
    return Members(this, &j, path, m_problems.size());
}

// Matches members by the object's address and the key, so the JSON object must stay in place until
// its guard is gone.
void JsonReader::Close(const Members& members) {
    const json& object = *members.m_object;
    std::vector<ContentProblem> unknown;
    // More exceptions in flight than when the guard was made means the reading was cut short.
    // Members not reached by then are not unknown, so only the marks are cleared.
    const bool brokenOff = std::uncaught_exceptions() > members.m_exceptions;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto read = m_read.find({&object, it.key()});
        if (read != m_read.end())
            m_read.erase(read);
        else if (!brokenOff)
            unknown.push_back(
                {Key(members.m_path, engine::PrintableText(it.key(), engine::kQuotedValueMaxBytes)),
                 "is not a member this object knows"});
    }
    // Unknown members go ahead of the problems found inside the object. If 2 problems existed when
    // it was opened and reading added a third, an unknown member lands at index 2 and the third
    // moves to index 3. A nested object closes first and inserts at or after its parent's place,
    // so the parent's stored index stays valid.
    m_problems.insert(m_problems.begin() + static_cast<std::ptrdiff_t>(members.m_firstProblem),
                      std::make_move_iterator(unknown.begin()), std::make_move_iterator(unknown.end()));
}

// Marks a member as known without reading its value, which keeps Close from reporting it.
void JsonReader::Note(const json& obj, const char* key) {
    if (obj.contains(key)) m_read.insert({&obj, key});
}

void JsonReader::Fail(const std::string& path, std::string problem) {
    m_problems.push_back({path, std::move(problem)});
}

// Returns a pointer into the document, or null when the key is absent; only a required key makes
// that a problem. A member written as JSON null counts as present and is left to the caller's type
// check.
const json* JsonReader::Member(const json& obj, const std::string& path, const char* key, bool required) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        if (required) Fail(Key(path, key), "is missing");
        return nullptr;
    }
    // Marked before its value is checked, so a member with a bad value isn't reported as unknown
    // too.
    m_read.insert({&obj, key});
    return &*it;
}

// ---- values ----

void JsonReader::Float(const json& obj, const std::string& path, const char* key, float& out, float lo,
                       float hi, bool required) {
    const json* v = Member(obj, path, key, required);
    if (!v) return;
    if (!v->is_number()) {
        Fail(Key(path, key), "should be a number, not " + TypeName(*v));
        return;
    }
    const double d = v->get<double>();
    // Both bounds are allowed values here, unlike in FloatBelow.
    if (!std::isfinite(d) || d < lo || d > hi) {
        std::ostringstream s;
        s << "is " << d << ", outside " << lo << " to " << hi;
        Fail(Key(path, key), s.str());
        return;
    }
    out = static_cast<float>(d);
}

// An optional number strictly between two bounds. With `below` at 0.3f, a written 0.3 is refused:
// as a double it would be slightly less than 0.3f and pass, as a float it is equal.
void JsonReader::FloatBelow(const json& obj, const std::string& path, const char* key, float& out, float lo,
                            float below) {
    const json* v = Member(obj, path, key, false);
    if (!v) return;
    if (!v->is_number()) {
        Fail(Key(path, key), "should be a number, not " + TypeName(*v));
        return;
    }
    const double d = v->get<double>();
    // Compared as the float the game holds: 0.3 written in the file is 0.3f in the scene.
    const float f = static_cast<float>(d);
    if (!std::isfinite(d) || f <= lo || f >= below) {
        std::ostringstream s;
        s << "is " << d << ", but must lie above " << lo << " and below " << below;
        Fail(Key(path, key), s.str());
        return;
    }
    out = static_cast<float>(d);
}

void JsonReader::Int(const json& obj, const std::string& path, const char* key, int& out, int lo, int hi,
                     bool required) {
    const json* v = Member(obj, path, key, required);
    if (!v) return;
    // True for signed and unsigned integers, but not for a number written with a fraction, so 3.0
    // is refused.
    if (!v->is_number_integer()) {
        Fail(Key(path, key), "should be a whole number, not " + TypeName(*v));
        return;
    }
    // A whole number beyond what int64 holds is read unsigned: too large whatever the range.
    const bool huge = v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(INT64_MAX);
    const auto i = huge ? INT64_MAX : v->get<std::int64_t>();
    if (huge || i < lo || i > hi) {
        Fail(Key(path, key), "is " + (huge ? v->dump() : std::to_string(i)) + ", outside " +
                                 std::to_string(lo) + " to " + std::to_string(hi));
        return;
    }
    out = static_cast<int>(i);
}

void JsonReader::Bool(const json& obj, const std::string& path, const char* key, bool& out) {
    const json* v = Member(obj, path, key, false);
    if (!v) return;
    if (!v->is_boolean()) {
        Fail(Key(path, key), "should be true or false, not " + TypeName(*v));
        return;
    }
    out = v->get<bool>();
}

bool JsonReader::String(const json& obj, const std::string& path, const char* key, std::string& out,
                        bool required) {
    const json* v = Member(obj, path, key, required);
    if (!v) return false;
    if (!v->is_string()) {
        Fail(Key(path, key), "should be a string, not " + TypeName(*v));
        return false;
    }
    out = v->get<std::string>();
    return true;
}

// Returns the position of the matching name, so the order of `names` is part of the contract with
// the caller: "Right" among "Left", "Right" gives 1. The match is exact, including case. An absent
// optional member gives -1 just as a bad value does, but without a problem.
int JsonReader::Choice(const json& obj, const std::string& path, const char* key,
                       std::initializer_list<const char*> names, bool required) {
    std::string s;
    if (!String(obj, path, key, s, required)) return -1;
    int i = 0;
    std::string list;
    for (const char* n : names) {
        if (s == n) return i;
        list += (i ? ", " : "") + Quote(n);
        ++i;
    }
    Fail(Key(path, key), Quote(s) + " is not one of " + list);
    return -1;
}

bool JsonReader::Vec3Value(const json& v, const std::string& path, engine::Vector3& out, float limit) {
    if (!v.is_array() || v.size() != 3) {
        Fail(path, "should be a list of three numbers [x, y, z], not " +
                       (v.is_array() ? "a list of " + std::to_string(v.size()) : TypeName(v)));
        return false;
    }
    // Collected here first, so a bad third number can't leave `out` half changed.
    float c[3];
    for (std::size_t i = 0; i < 3; ++i) {
        if (!v[i].is_number() || !std::isfinite(v[i].get<double>()) ||
            std::fabs(v[i].get<double>()) > limit) {
            // Points at the element itself and stops there, so one vector yields at most one
            // problem.
            Fail(Index(path, i),
                 "should be a number within " + std::to_string(static_cast<int>(limit)) + " of zero");
            return false;
        }
        c[i] = v[i].get<float>();
    }
    out = {c[0], c[1], c[2]};
    return true;
}

bool JsonReader::Vec3(const json& obj, const std::string& path, const char* key, engine::Vector3& out,
                      bool required, float limit) {
    const json* v = Member(obj, path, key, required);
    return v && Vec3Value(*v, Key(path, key), out, limit);
}

// Reads two numbers as x and z and sets the height to zero: [3, 12] becomes (3, 0, 12).
bool JsonReader::FloorPoint(const json& obj, const std::string& path, const char* key, engine::Vector3& out,
                            bool required) {
    const json* v = Member(obj, path, key, required);
    if (!v) return false;
    const std::string p = Key(path, key);
    if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) {
        Fail(p, "should be a floor point [x, z] of two numbers");
        return false;
    }
    const double x = (*v)[0].get<double>(), z = (*v)[1].get<double>();
    if (!std::isfinite(x) || !std::isfinite(z) || std::fabs(x) > 500 || std::fabs(z) > 2000) {
        Fail(p, "lies outside the route's frame (|x| up to 500, |z| up to 2000)");
        return false;
    }
    out = {static_cast<float>(x), 0.0f, static_cast<float>(z)};
    return true;
}

// ---- sections and lists ----

void JsonReader::Section(const json& obj, const std::string& path, const char* key, const Each& read) {
    const json* v = Member(obj, path, key, false);
    if (!v) return;
    const std::string p = Key(path, key);
    // The guard lives until `read` returns, so unknown members are looked for only after the
    // callback has read its own.
    if (const auto members = Object(*v, p)) read(*v, p);
}

void JsonReader::List(const json& obj, const std::string& path, const char* key, bool required,
                      const Each& each, std::size_t* count) {
    const json* v = Member(obj, path, key, required);
    // Cleared before the early return, so a missing list reports a count of 0 and not an old
    // value.
    if (count) *count = 0;
    if (!v) return;
    ListValue(*v, Key(path, key), each, count);
}

void JsonReader::ListValue(const json& v, const std::string& path, const Each& each, std::size_t* count) {
    if (count) *count = 0;
    if (!v.is_array()) {
        Fail(path, "should be a list, not " + TypeName(v));
        return;
    }
    // Counts the elements as written, including those `each` goes on to refuse, so it can exceed
    // the number of entries the caller stored.
    if (count) *count = v.size();
    // Carries on after a refused element, so one pass reports the problems of the whole list; an
    // empty list calls nothing and is no problem here.
    for (std::size_t i = 0; i < v.size(); ++i) each(v[i], Index(path, i));
}

}  // namespace content
