#pragma once
// Reads values out of a JSON document with the JSON pointer of each at hand, collecting a problem
// for anything missing, of the wrong type or out of range instead of stopping at the first. It
// also knows which members were read: an object opened with Object() reports, when it closes,
// every member nothing read ("is not a member this object knows"), so a typo in the file is a
// problem, not a silent default, and each member is named once, where it is read.
//
//   if (const auto members = r.Object(v, p)) {
//       r.Float(v, p, "speed", out.speed, 0.1f, 20.0f);   // "speed" now counts as known
//   }                                                     // other members reported here

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/data/ContentLoader.h"
#include "engine/core/Math.h"

namespace content {

/// 's' in single quotes, as messages quote the file's own names: made printable and cut to a short
/// prefix, since a broken file may hold anything at any length.
std::string Quote(const std::string& s);
/// The kind of a value as a designer would call it ("a number", "a list", ...).
std::string TypeName(const nlohmann::json& j);

class JsonReader {
public:
    /// An object being read (see Object()); converts to false when the value was no object.
    class Members {
    public:
        Members(const Members&) = delete;
        Members& operator=(const Members&) = delete;
        /// Reports the members nothing read, unless an exception is passing (the read is broken
        /// off, so what was not read yet is not known to be wrong).
        ~Members();
        explicit operator bool() const { return m_reader != nullptr; }

    private:
        friend class JsonReader;
        Members(JsonReader* reader, const nlohmann::json* object, std::string path, std::size_t firstProblem);

        JsonReader* m_reader;
        const nlohmann::json* m_object;
        std::string m_path;
        std::size_t m_firstProblem;
        int m_exceptions;
    };

    explicit JsonReader(std::vector<ContentProblem>& problems) : m_problems(problems) {}

    void Fail(const std::string& path, std::string problem);
    bool Clean() const { return m_problems.empty(); }

    static std::string Key(const std::string& path, const std::string& key) { return path + "/" + key; }
    static std::string Index(const std::string& path, std::size_t i) {
        return path + "/" + std::to_string(i);
    }

    /// `j` must be an object. While the returned value lives, members read from `j` count as
    /// known; when it goes, each member that was not is a problem, listed where a reader of the
    /// object meets it: before the problems found inside the object.
    [[nodiscard]] Members Object(const nlohmann::json& j, const std::string& path);
    /// Marks `key` of `obj` as known without reading it: a note for the people editing the file.
    void Note(const nlohmann::json& obj, const char* key);

    /// The member `key` of `obj` (marked as read), or nullptr; a missing required one is a problem.
    const nlohmann::json* Member(const nlohmann::json& obj, const std::string& path, const char* key,
                                 bool required);

    void Float(const nlohmann::json& obj, const std::string& path, const char* key, float& out, float lo,
               float hi, bool required = false);
    /// An exclusive upper bound, for values that must stay strictly below it.
    void FloatBelow(const nlohmann::json& obj, const std::string& path, const char* key, float& out, float lo,
                    float below);
    void Int(const nlohmann::json& obj, const std::string& path, const char* key, int& out, int lo, int hi,
             bool required = false);
    void Bool(const nlohmann::json& obj, const std::string& path, const char* key, bool& out);
    bool String(const nlohmann::json& obj, const std::string& path, const char* key, std::string& out,
                bool required = false);
    /// One of `names` (written in the file as they stand); returns its index, or -1.
    int Choice(const nlohmann::json& obj, const std::string& path, const char* key,
               std::initializer_list<const char*> names, bool required = false);
    /// [x, y, z] with every coordinate within `limit` of zero.
    bool Vec3Value(const nlohmann::json& v, const std::string& path, engine::Vector3& out,
                   float limit = 500.0f);
    bool Vec3(const nlohmann::json& obj, const std::string& path, const char* key, engine::Vector3& out,
              bool required = false, float limit = 500.0f);
    /// [x, z] on the route's floor (y = 0).
    bool FloorPoint(const nlohmann::json& obj, const std::string& path, const char* key, engine::Vector3& out,
                    bool required = false);

    using Each = std::function<void(const nlohmann::json&, const std::string&)>;
    /// Calls `each` for the elements of the list `key` (a missing list is empty, unless required).
    void List(const nlohmann::json& obj, const std::string& path, const char* key, bool required,
              const Each& each, std::size_t* count = nullptr);
    /// The same for a list value already found at `path`.
    void ListValue(const nlohmann::json& v, const std::string& path, const Each& each,
                   std::size_t* count = nullptr);
    /// Calls `read` with the object member `key` when it is present and an object (a value of
    /// another kind is a problem); the object's unread members are reported when `read` returns.
    void Section(const nlohmann::json& obj, const std::string& path, const char* key, const Each& read);

private:
    void Close(const Members& members);

    std::vector<ContentProblem>& m_problems;
    /// The members read so far, of the objects still open.
    std::set<std::pair<const nlohmann::json*, std::string>> m_read;
};

}  // namespace content
