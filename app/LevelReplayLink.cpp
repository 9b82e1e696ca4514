/*
 * Packs a level replay into a short byte string and reads it back. ToBytes and FromBytes go
 * through the same fields in the same order with no tags between them, so a change to one side
 * needs its match on the other. Sizes stay small through variable-length numbers and through
 * differences from the value before, for frame lengths, event frames and positions. Reader keeps
 * its first failure while reading may go on, so values mean something only while Ok() holds;
 * FromBytes gives out a replay only if nothing failed and no byte is left over.
 */
#include "app/LevelReplayLink.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "engine/input/KeyCode.h"

namespace app {
namespace {

// "SR" and the layout's version.
constexpr unsigned char kMagic[] = {'S', 'R'};
// FromBytes refuses every other value, so a change of layout needs a new number here.
constexpr unsigned char kVersion = 1;
// Tested on both sides, so a name that ToBytes accepts is not refused for its length on reading.
constexpr std::size_t kMostNameBytes = 64;
constexpr const char* kHashPrefix = "fnv1a64:";
// In seconds, about 370 days: the bound for clocks and for the time since an interstitial.
constexpr double kYear = 3.2e7;
// Frame lengths in whole microseconds are written as a difference from the frame before; any
// other length is written whole, flagged by the low bit.
constexpr double kMicro = 1e6;

// std::bit_cast, which the page's standard library does not have yet.
template <typename To, typename From>
To BitCast(const From& from) {
    // The copy takes sizeof(To) bytes, so a smaller From would be read past its end.
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// Moves the sign to the low bit so that small negative numbers stay small: 0, -1, 1, -2 become 0,
// 1, 2, 3. The right shift by 63 gives all ones for a negative v, which flips the other bits.
std::uint64_t ZigZag(std::int64_t v) {
    return (std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63);
}
// The reverse: 3 gives 1 ^ -1 = -2, and 2 gives 1 ^ 0 = 1.
std::int64_t UnZigZag(std::uint64_t v) {
    return std::int64_t(v >> 1) ^ -std::int64_t(v & 1);
}

// The microseconds `seconds` is exactly, when it is a whole number of them.
std::optional<std::int64_t> WholeMicros(double seconds) {
    // Put as a negated test so that NaN fails it too; llround has no meaningful result for NaN.
    if (!(seconds >= 0 && seconds <= LevelReplay::kLongestFrame)) return std::nullopt;
    const auto micros = std::int64_t(std::llround(seconds * kMicro));
    // Dividing back must give the very same double. 0.016667 gives 16667 and passes; 1.0 / 60 also
    // rounds to 16667 but comes back different, so it is written whole. FromBytes does this same
    // division, which makes the round trip exact.
    if (double(micros) / kMicro != seconds) return std::nullopt;
    return micros;
}

// Appends to one string, which Take moves out, so Take is the last call.
class Writer {
public:
    void Byte(unsigned char b) { m_out.push_back(char(b)); }
    // Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC
    // 0x02. Zero still takes one byte.
    void Varint(std::uint64_t v) {
        while (v >= 0x80) {
            Byte(static_cast<unsigned char>(v | 0x80));
            v >>= 7;
        }
        Byte(static_cast<unsigned char>(v));
    }
    void Signed(std::int64_t v) { Varint(ZigZag(v)); }
    // Shifts put the low byte first whatever the machine's own byte order.
    void Fixed64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) Byte(static_cast<unsigned char>(v >> (8 * i)));
    }
    void Double(double v) { Fixed64(BitCast<std::uint64_t>(v)); }
    // The bits go out as a variable-length number: 0.0 takes one byte, 1.0 takes five.
    void Float(float v) { Varint(BitCast<std::uint32_t>(v)); }
    // The length goes first, so the text may hold any byte and needs no terminator.
    void Text(const std::string& s) {
        Varint(s.size());
        m_out += s;
    }
    std::string Take() { return std::move(m_out); }

private:
    std::string m_out;
};

// Reads what Writer wrote; the first failure sticks and names what was being read.
class Reader {
public:
    // Keeps a view and no copy: the bytes must outlive the Reader.
    explicit Reader(std::string_view bytes) : m_in(bytes) {}

    bool Ok() const { return m_problem.empty(); }
    const std::string& Problem() const { return m_problem; }
    // Returns false so that a caller can fail and return in one statement. Later reasons are
    // dropped, as they may only follow from the first.
    bool Fail(const std::string& why) {
        if (m_problem.empty()) m_problem = why;
        return false;
    }
    std::size_t Left() const { return m_in.size() - m_at; }
    bool AtEnd() const { return m_at == m_in.size(); }

    unsigned char Byte(const char* what) {
        // At the end m_at stays put, so further reads give 0 and cannot run past the input.
        if (m_at >= m_in.size()) {
            Fail(std::string("ends inside ") + what);
            return 0;
        }
        return static_cast<unsigned char>(m_in[m_at++]);
    }
    std::uint64_t Varint(const char* what) {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const unsigned char b = Byte(what);
            if (!Ok()) return 0;
            // The tenth byte has room for one bit, as 9 * 7 = 63 are already taken; a larger
            // value, or a flag for an eleventh byte, would not fit in 64 bits.
            if (shift == 63 && b > 1) break;
            v |= std::uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        Fail(std::string("holds a number too large in ") + what);
        return 0;
    }
    std::int64_t Signed(const char* what) { return UnZigZag(Varint(what)); }
    std::uint64_t Fixed64(const char* what) {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t(Byte(what)) << (8 * i);
        return v;
    }
    double Double(const char* what) { return BitCast<double>(Fixed64(what)); }
    float Float(const char* what) {
        const std::uint64_t v = Varint(what);
        // Anything wider than 32 bits is a failure, since the cast below would drop its high bits.
        if (v > UINT32_MAX) Fail(std::string("holds a number too large in ") + what);
        return BitCast<float>(std::uint32_t(v));
    }
    std::string Text(const char* what, std::size_t most) {
        const std::uint64_t size = Varint(what);
        if (!Ok()) return {};
        // Compared before the string is made, so a huge claimed length does not lead to a huge
        // allocation.
        if (size > most || size > Left()) {
            Fail(std::string("holds ") + what + " longer than it can be");
            return {};
        }
        std::string out(m_in.substr(m_at, std::size_t(size)));
        m_at += std::size_t(size);
        return out;
    }
    // A number that must lie from lo to hi.
    double Within(double v, double lo, double hi, const char* what) {
        // NaN and the infinities fail here too. The value is returned even then, so callers have
        // to look at Ok().
        if (!(std::isfinite(v) && v >= lo && v <= hi))
            Fail(std::string("holds ") + what + " out of its range");
        return v;
    }
    // The value comes back even when it is over `most`, which is why the loops that use a count
    // also test Ok().
    std::uint64_t Count(const char* what, std::uint64_t most) {
        const std::uint64_t v = Varint(what);
        if (Ok() && v > most) Fail(std::string("counts more ") + what + " than it can hold");
        return v;
    }

private:
    std::string_view m_in;
    std::size_t m_at = 0;
    std::string m_problem;
};

// These numbers are part of the byte layout, so renumbering them would change the format.
enum class KeyKind : unsigned char { Int = 0, Float = 1, Text = 2 };

// Positions: each coordinate as the difference of its bits from the one before, so a finger
// that moves a little costs a byte or two.
struct PositionDeltas {
    // Writer and reader both start from zero and move on only at events with a position; were one
    // to differ, all later positions would be wrong.
    std::uint32_t x = 0, y = 0;
};

void WriteEvent(Writer& w, const engine::InputEvent& e, PositionDeltas& last) {
    const auto type = static_cast<unsigned char>(e.type);
    // The low four bits are the type and 0x10 says that a position follows, so type 1 with a
    // position is 0x11.
    w.Byte(static_cast<unsigned char>(type | (e.hasPosition ? 0x10 : 0)));
    if (e.hasPosition) {
        const auto x = BitCast<std::uint32_t>(e.x), y = BitCast<std::uint32_t>(e.y);
        // Taken in 64 bits, as the difference of two 32-bit patterns can need 33 with its sign.
        // From 100.0 to 100.5 the bits differ by 65536, which takes three bytes where the whole
        // pattern takes five.
        w.Signed(std::int64_t(x) - std::int64_t(last.x));
        w.Signed(std::int64_t(y) - std::int64_t(last.y));
        last = {x, y};
    }
    // ReadEvent tests for the same three types; a type added to one list and not the other would
    // shift every byte after it.
    if (e.type == engine::InputEventType::KeyDown || e.type == engine::InputEventType::KeyUp ||
        e.type == engine::InputEventType::KeyPress)
        w.Varint(static_cast<std::uint64_t>(e.key));
}

bool ReadEvent(Reader& r, engine::InputEvent& e, PositionDeltas& last) {
    using engine::InputEventType;
    const unsigned char head = r.Byte("an event");
    const unsigned char type = head & 0x0f;
    if (!r.Ok()) return false;
    // Quit is the highest type accepted, and the top three bits, which WriteEvent leaves clear,
    // must be zero.
    if (type > static_cast<unsigned char>(InputEventType::Quit) || (head & ~0x1f))
        return r.Fail("holds an event of no kind the game knows");
    e.type = static_cast<InputEventType>(type);
    e.hasPosition = (head & 0x10) != 0;
    const bool pointer = e.type == InputEventType::PointerDown || e.type == InputEventType::PointerMove ||
                         e.type == InputEventType::PointerUp;
    // Down and move always have a position, up may; nothing else has one.
    if (e.hasPosition != pointer && !(e.type == InputEventType::PointerUp && !e.hasPosition))
        return r.Fail("holds an event with a position it cannot have, or without one it needs");
    if (e.hasPosition) {
        const std::int64_t x = std::int64_t(last.x) + r.Signed("a position");
        const std::int64_t y = std::int64_t(last.y) + r.Signed("a position");
        if (!r.Ok()) return false;
        // The sums have to be 32-bit patterns again, or the casts below would drop their high
        // bits.
        if (x < 0 || x > INT64_C(0xffffffff) || y < 0 || y > INT64_C(0xffffffff))
            return r.Fail("holds a position that is no number");
        last = {std::uint32_t(x), std::uint32_t(y)};
        e.x = BitCast<float>(last.x);
        e.y = BitCast<float>(last.y);
        // The bits may spell a NaN, which fails this negated test. Negative positions are allowed,
        // as a finger can be outside the window.
        if (!(std::fabs(e.x) <= LevelReplay::kMostPixels && std::fabs(e.y) <= LevelReplay::kMostPixels))
            return r.Fail("holds a position far outside any window");
    }
    if (e.type == InputEventType::KeyDown || e.type == InputEventType::KeyUp ||
        e.type == InputEventType::KeyPress) {
        const std::uint64_t key = r.Varint("a key");
        if (!r.Ok()) return false;
        // Zero is refused and kKeyCodeCount is one past the last key, so the cast below gets a
        // number in the enum's range.
        if (key == 0 || key >= std::uint64_t(engine::kKeyCodeCount))
            return r.Fail("holds a key the game does not know");
        e.key = static_cast<engine::KeyCode>(key);
    }
    return r.Ok();
}

// Turns the 16 hex digits into the 8 bytes the link carries. Capital digits are refused because
// HashText writes small ones, and the hash would not come back as the same text.
std::optional<std::uint64_t> HashBits(const std::string& contentHash) {
    const std::string prefix = kHashPrefix;
    if (contentHash.size() != prefix.size() + 16 || contentHash.rfind(prefix, 0) != 0) return std::nullopt;
    std::uint64_t v = 0;
    for (std::size_t i = prefix.size(); i < contentHash.size(); ++i) {
        const char c = contentHash[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return std::nullopt;
        // Each digit moves the earlier ones up by four bits: "a3" goes from 10 to 10 * 16 + 3 =
        // 163.
        v = (v << 4) | std::uint64_t(digit);
    }
    return v;
}

std::string HashText(std::uint64_t bits) {
    char hex[17];
    // Padded with zeros, so that a hash with leading zeros keeps its 16 digits; the 17th char is
    // the terminator.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
    return std::string(kHashPrefix) + hex;
}

}  // namespace

// Asks for one byte beyond the two letters but does not judge it, so that FromBytes can name a
// version it does not read.
bool LevelReplayLink::LooksLikeLink(std::string_view bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == kMagic[0] &&
           static_cast<unsigned char>(bytes[1]) == kMagic[1];
}

std::optional<std::string> LevelReplayLink::ToBytes(const LevelReplay& level) {
    const std::optional<std::uint64_t> hash = HashBits(level.contentHash);
    // The layout has no place for randomState, so a level without a randomOrigin cannot be sent as
    // a link. The limits on draws and names are those FromBytes applies.
    if (!level.randomOrigin || level.randomOrigin->draws > kMostDraws || !hash ||
        level.build.size() > kMostNameBytes || level.platform.size() > kMostNameBytes)
        return std::nullopt;
    Writer w;
    w.Byte(kMagic[0]);
    w.Byte(kMagic[1]);
    w.Byte(kVersion);
    w.Text(level.build);
    w.Fixed64(*hash);
    w.Text(level.platform);
    w.Varint(level.randomOrigin->seed);
    w.Varint(level.randomOrigin->draws);
    const engine::Time::Clocks& c = level.clocks;
    w.Double(c.time);
    w.Double(c.unscaledTime);
    w.Double(c.fixedTime);
    w.Float(c.timeScale);
    w.Float(c.fixedDeltaTime);
    w.Varint(std::uint64_t(c.frameCount));
    w.Float(c.deltaTime);
    w.Double(c.unscaledDeltaSeconds);
    w.Double(c.fixedStepBacklog);
    w.Varint(std::uint64_t(level.screen.width));
    w.Varint(std::uint64_t(level.screen.height));
    w.Float(level.screen.pointScale);
    for (const float inset : level.screen.safeInsets) w.Float(inset);
    // The flag tells no interstitial so far from one that closed 0 seconds ago.
    w.Byte(level.secondsSinceInterstitial ? 1 : 0);
    if (level.secondsSinceInterstitial) w.Double(*level.secondsSinceInterstitial);

    const std::vector<std::string>& names = LevelReplayKeyNames();
    w.Varint(level.keys.size());
    for (const auto& [name, value] : level.keys) {
        // A key is written as its place in LevelReplayKeyNames, which makes the order of that list
        // part of the format. A name that is not in it gives no link.
        std::size_t index = 0;
        while (index < names.size() && names[index] != name) ++index;
        if (index == names.size()) return std::nullopt;
        w.Varint(index);
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            w.Byte(static_cast<unsigned char>(KeyKind::Int));
            w.Signed(*i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            w.Byte(static_cast<unsigned char>(KeyKind::Float));
            w.Float(*f);
        } else {
            w.Byte(static_cast<unsigned char>(KeyKind::Text));
            w.Text(std::get<std::string>(value));
        }
    }

    // The runs' counts first, then their lengths: each list alone repeats itself more, which
    // deflating rewards. Whole-microsecond lengths are counted in the largest unit they all share
    // (a browser's clock is coarser: 100 microseconds in Chromium), as the difference from the
    // length before.
    w.Varint(level.frameRuns.size());
    std::int64_t unit = 0;
    // gcd(0, n) is n, so the first whole length sets the unit: 16700 and 33300 microseconds share
    // 100. It stays 0 when no run has a whole length above zero.
    for (const auto& run : level.frameRuns)
        if (const std::optional<std::int64_t> micros = WholeMicros(run.second))
            unit = std::gcd(unit, *micros);
    w.Varint(std::uint64_t(unit));
    for (const auto& run : level.frameRuns) w.Varint(std::uint64_t(run.first));
    std::int64_t lastUnits = 0;
    for (const auto& run : level.frameRuns) {
        const std::optional<std::int64_t> micros = WholeMicros(run.second);
        if (micros && unit > 0) {
            // The shift leaves the low bit clear, which marks a difference. With a unit of 100,
            // lengths of 16700 and 33300 are 167 and 333 units, so the differences are 167 and 166
            // and the codes 668 and 664, two bytes each.
            w.Varint(ZigZag(*micros / unit - lastUnits) << 1);
            lastUnits = *micros / unit;
        } else {
            // Code 1 announces eight raw bytes. lastUnits is left alone, so the next difference
            // counts from the last whole length. Zero lengths come here too when the unit is 0.
            w.Varint(1);
            w.Double(run.second);
        }
    }

    w.Varint(level.events.size());
    std::int64_t lastFrame = 0;
    PositionDeltas positions;
    for (const auto& [frame, event] : level.events) {
        // Events have to be in frame order, since the difference is written without a sign. Frames
        // 5, 5 and 9 go out as 5, 0 and 4.
        w.Varint(std::uint64_t(frame - lastFrame));
        lastFrame = frame;
        WriteEvent(w, event, positions);
    }
    std::string out = w.Take();
    // The size is known only now; FromBytes refuses anything above the same limit.
    if (out.size() > kMostBytes) return std::nullopt;
    return out;
}

std::optional<LevelReplay> LevelReplayLink::FromBytes(std::string_view bytes, std::string& problem) {
    if (bytes.size() > kMostBytes) {
        problem = "is larger than a link can be";
        return std::nullopt;
    }
    if (!LooksLikeLink(bytes)) {
        problem = "is not a Slowshot replay link";
        return std::nullopt;
    }
    Reader r(bytes.substr(2));
    // Settled before any other field is read, because another version may lay them out
    // differently.
    if (const unsigned char version = r.Byte("the version"); r.Ok() && version != kVersion) {
        problem = "is a replay link of another version (" + std::to_string(version) + "; this build reads " +
                  std::to_string(kVersion) + ")";
        return std::nullopt;
    }
    LevelReplay out;
    out.build = r.Text("the build", kMostNameBytes);
    out.contentHash = HashText(r.Fixed64("the level file's hash"));
    out.platform = r.Text("the platform", kMostNameBytes);
    // Set for every link read, since ToBytes makes none without it; randomState stays empty.
    engine::RandomOrigin origin;
    origin.seed = r.Varint("the random seed");
    origin.draws = r.Count("random draws", kMostDraws);
    out.randomOrigin = origin;

    engine::Time::Clocks& c = out.clocks;
    // From here on the reads run straight through without a test after each: the first failure is
    // kept and the check at the end drops the whole replay.
    c.time = r.Within(r.Double("the clocks"), 0, kYear, "a clock");
    c.unscaledTime = r.Within(r.Double("the clocks"), 0, kYear, "a clock");
    c.fixedTime = r.Within(r.Double("the clocks"), 0, kYear, "a clock");
    c.timeScale = float(r.Within(r.Float("the clocks"), 0, 100, "the time scale"));
    c.fixedDeltaTime = float(r.Within(r.Float("the clocks"), 1e-4, 1, "the fixed step"));
    c.frameCount = std::int64_t(r.Count("frames before the level", std::uint64_t(1) << 40));
    // Game time runs at up to 100 times real time, the time scale's bound, so a scaled frame may
    // be that much longer.
    c.deltaTime =
        float(r.Within(r.Float("the clocks"), 0, LevelReplay::kLongestFrame * 100, "a frame's length"));
    c.unscaledDeltaSeconds =
        r.Within(r.Double("the clocks"), 0, LevelReplay::kLongestFrame, "a frame's length");
    c.fixedStepBacklog = r.Within(r.Double("the clocks"), 0, 1, "the fixed-step backlog");

    // The bounds the command line puts on --window-size, --point-scale and --safe-insets.
    out.screen.width = int(r.Within(double(r.Varint("the screen")), 1, 16384, "the screen's width"));
    out.screen.height = int(r.Within(double(r.Varint("the screen")), 1, 16384, "the screen's height"));
    out.screen.pointScale = float(r.Within(r.Float("the screen"), 0.01, 16, "the point scale"));
    for (float& inset : out.screen.safeInsets)
        inset = float(r.Within(r.Float("the screen"), 0, 4096, "an inset"));
    const unsigned char hasAds = r.Byte("the ads");
    // One byte could hold other values; just 0 and 1 are ever written.
    if (hasAds > 1) r.Fail("holds no answer to whether an interstitial has closed");
    if (hasAds == 1)
        out.secondsSinceInterstitial = r.Within(r.Double("the ads"), 0, kYear, "the ads' pacing");

    const std::vector<std::string>& names = LevelReplayKeyNames();
    // No name may come twice, so there cannot be more keys than names.
    const std::uint64_t keyCount = r.Count("stored keys", names.size());
    for (std::uint64_t i = 0; i < keyCount && r.Ok(); ++i) {
        const std::uint64_t index = r.Count("stored keys", names.size() - 1);
        const auto kind = static_cast<KeyKind>(r.Byte("a stored key"));
        // Has to come before names[index] below, as an index that failed its bound is still
        // returned.
        if (!r.Ok()) break;
        LevelReplay::StoredValue value;
        if (kind == KeyKind::Int) {
            // Read in 64 bits, so a number outside 32 bits is seen before the cast could cut it.
            const std::int64_t v = r.Signed("a stored key");
            if (v < INT32_MIN || v > INT32_MAX) {
                r.Fail("holds a stored key the game never writes");
                break;
            }
            value = std::int32_t(v);
        } else if (kind == KeyKind::Float) {
            value = r.Float("a stored key");
        } else if (kind == KeyKind::Text) {
            // The bytes left in the link bound the length as well, through Text.
            value = r.Text("a stored key", LevelReplay::kMaxFileBytes);
        } else {
            r.Fail("holds a stored key of no kind the game keeps");
            break;
        }
        const std::string& name = names[std::size_t(index)];
        for (const auto& [seen, unused] : out.keys)
            if (seen == name) r.Fail("holds the stored key '" + name + "' twice");
        if (r.Ok() && !LevelReplayKeyAccepts(name, value))
            r.Fail("holds the stored key '" + name + "' with a value the game never writes");
        if (r.Ok()) out.keys.emplace_back(name, std::move(value));
    }

    // Every run and event takes a byte at least, so what is left bounds their counts.
    const std::uint64_t runs = r.Count("runs of frames", r.Left());
    const auto unit =
        std::int64_t(r.Count("the frames' unit", std::uint64_t(LevelReplay::kLongestFrame * kMicro)));
    std::vector<std::int64_t> counts;
    std::int64_t total = 0;
    for (std::uint64_t i = 0; i < runs && r.Ok(); ++i) {
        const std::uint64_t count = r.Varint("the frames");
        // `total` stays at or below kMostFrames, so the subtraction cannot go negative and the sum
        // below cannot overflow. A run of no frames is refused.
        if (r.Ok() && (count < 1 || count > std::uint64_t(LevelReplay::kMostFrames - total))) {
            r.Fail("counts more frames than a replay holds (at most " +
                   std::to_string(LevelReplay::kMostFrames) + ") or a run of none");
            break;
        }
        total += std::int64_t(count);
        counts.push_back(std::int64_t(count));
    }
    // Units of at most 10 s: no sum below can overflow.
    const std::int64_t mostUnits = unit > 0 ? std::int64_t(LevelReplay::kLongestFrame * kMicro) / unit : 0;
    std::int64_t lastUnits = 0;
    for (std::size_t i = 0; i < counts.size() && r.Ok(); ++i) {
        const std::uint64_t code = r.Varint("the frames");
        double seconds = 0;
        if (code & 1) {
            // The low bit marks a raw length, and the other bits have no meaning then, so they
            // must be zero.
            if (code != 1) r.Fail("holds a frame length of no known form");
            seconds = r.Double("the frames");
        } else {
            const std::int64_t step = UnZigZag(code >> 1);
            // `step` is tested by itself before it is added to lastUnits; the order of these tests
            // is what keeps the sum small. A difference means nothing when the unit is 0. With a
            // unit of 100, mostUnits is 100000.
            if (unit == 0 || step < -mostUnits || step > mostUnits || lastUnits + step < 0 ||
                lastUnits + step > mostUnits) {
                r.Fail("holds a frame that is not 0 to 10 seconds long");
                break;
            }
            lastUnits += step;
            // 167 units of 100 give 16700 / 1e6 = 0.0167, the same double that WholeMicros
            // accepted.
            seconds = double(lastUnits * unit) / kMicro;
        }
        // This matters for the raw lengths, which may be negative, too long or NaN.
        r.Within(seconds, 0, LevelReplay::kLongestFrame, "a frame that is not 0 to 10 seconds long");
        out.frameRuns.emplace_back(counts[i], seconds);
    }
    if (r.Ok() && out.frameRuns.empty()) r.Fail("holds no frames");

    const std::uint64_t events = r.Count("events", r.Left());
    std::int64_t frame = 0;
    PositionDeltas positions;
    for (std::uint64_t i = 0; i < events && r.Ok(); ++i) {
        // A step is at most `total`, and `frame` was below `total` before it, so the sum stays
        // under twice that.
        frame += std::int64_t(r.Count("frames between events", std::uint64_t(total)));
        // Frames count from 0: with 100 frames the last index is 99, and 100 is refused.
        if (r.Ok() && frame >= total) r.Fail("holds an event after the last frame");
        engine::InputEvent event;
        if (!r.Ok() || !ReadEvent(r, event, positions)) break;
        out.events.emplace_back(frame, event);
    }
    // Bytes left over mean that the fields were not laid out as ToBytes writes them.
    if (r.Ok() && !r.AtEnd()) r.Fail("goes on after its last event");
    if (!r.Ok()) {
        problem = r.Problem();
        return std::nullopt;
    }
    return out;
}

}  // namespace app
