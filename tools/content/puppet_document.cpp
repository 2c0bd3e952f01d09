// The figure table "btPuppet" of the data folder, a tagged data document as
// the battle screen decodes it.
//
// "battle-puppet SOURCE.txt OUTPUT.dat": one section per figure,
//   [s UNIT\CH010]     the kind letter and the figure's name; "[s]" alone is
//                      the kind's default entry (the empty name), whose
//                      segments every figure of the kind falls back on for a
//                      motion it gives none of (its marks, events, follow-up
//                      and bias stay its own). Lower-case s and a give the
//                      figures direction variants with two digits (STAND_00 ..
//                      STAND_04), m marks models; any other single character
//                      is a kind of its own. A section may name several
//                      figures ("[s UNIT\CH010 UNIT\CH257]"): its fields go to
//                      each; a figure named in several sections gathers them.
//   locaters = HEAD HAND_R          the figure's attachment point names
//   shadow = 0 1                    indices into them that carry the shadow
//   NAME = SEGMENT ; SEGMENT ...    a motion's segments (repeated lines append)
//   NAME.L = 0.1   NAME.H = 0.25   NAME.D = 0.4   the timing marks (seconds)
//   NAME.P = 0.5                    the depth bias while the motion runs
//   NAME.V = STAND                  the motion requested after a direct play
//   NAME.E = EVENT ; EVENT ...      timed events (repeated lines append)
// Motion and animation names are written in upper case, as the game keeps
// them. A segment is made of the words
//   play ANIMATION   the animation it plays (none, or "still": it holds still)
//   for SECONDS      how long it lasts
//   times COUNT      how many passes it plays
//   from SECONDS     where in the animation it starts
// and an event is one of
//   sound SECONDS NAME [VOLUME]
//   callback SECONDS [KEY [VALUE]]
//   smoke SECONDS [ATTACHMENT [SIZE [small]]]
// The root is an object of kinds keyed by their letter, each an object of
// figures keyed by name, each an object whose ".l" and ".s" members hold the
// attachment lists and whose other members are motions: the segment array
// itself, or an object of ".A" (segments), ".L", ".H", ".D", ".P", ".V" and
// ".E" when the motion has more than segments. A segment is the array [code,
// duration?, count?, start?, name?] whose members follow the code's flags 1,
// 2, 4 and 8; an event is [kind, seconds, fields...].
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "output.h"
#include "puppet_source.h"
#include "source_text.h"

namespace content {

namespace {

std::string upper_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// A name the game keeps: printable ASCII without blanks, in upper case.
bool check_name(const source_text_t& source, const std::string& name, const char* what) {
  if (name.empty()) return source.fail(std::string(what) + " is missing");
  for (char c : name)
    if (c <= ' ' || c > '~')
      return source.fail(std::string(what) + " '" + name + "' holds a blank or a non-ASCII byte");
  if (upper_ascii(name) != name)
    return source.fail(std::string(what) + " '" + name + "' is not in upper case");
  return true;
}

bool parse_real(const std::string& word, double& out) {
  try {
    size_t used = 0;
    out = std::stod(word, &used);
    return used == word.size() && std::isfinite(out);
  } catch (const std::exception&) {
    return false;
  }
}

bool parse_int(const std::string& word, int32_t& out) {
  try {
    size_t used = 0;
    const long long n = std::stoll(word, &used, 0);
    if (used != word.size() || n < INT32_MIN || n > INT32_MAX) return false;
    out = static_cast<int32_t>(n);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The blank-separated words of each ';'-separated part of `value`.
std::vector<std::vector<std::string>> parts_of(const std::string& value) {
  std::vector<std::vector<std::string>> parts(1);
  std::istringstream words(value);
  for (std::string word; words >> word;) {
    // A ';' may stand alone or cling to the words beside it.
    for (size_t start = 0;;) {
      const size_t semicolon = word.find(';', start);
      const std::string piece = word.substr(start, semicolon - start);
      if (!piece.empty()) parts.back().push_back(piece);
      if (semicolon == std::string::npos) break;
      parts.emplace_back();
      start = semicolon + 1;
    }
  }
  return parts;
}

bool parse_segment(const source_text_t& source, const std::vector<std::string>& words,
                   puppet_segment_t& out) {
  if (words.empty()) return source.fail("an empty segment (write \"still\" for one that holds still)");
  bool still = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "still") {
      if (still || out.code & kSegmentName) return source.fail("a segment plays or holds still, once");
      still = true;
      continue;
    }
    int32_t flag = 0;
    if (word == "play")
      flag = kSegmentName;
    else if (word == "for")
      flag = kSegmentDuration;
    else if (word == "times")
      flag = kSegmentCount;
    else if (word == "from")
      flag = kSegmentStart;
    else
      return source.fail("'" + word + "' is no segment word (play, for, times, from, still)");
    if (out.code & flag || (flag == kSegmentName && still))
      return source.fail("'" + word + "' is given twice");
    if (i + 1 == words.size()) return source.fail("'" + word + "' needs a value");
    const std::string& value = words[++i];
    out.code |= flag;
    if (flag == kSegmentName) {
      if (!check_name(source, value, "an animation name")) return false;
      out.name = value;
    } else if (flag == kSegmentCount) {
      if (!parse_int(value, out.count) || out.count < 0)
        return source.fail("times: '" + value + "' is no count");
    } else {
      double& seconds = flag == kSegmentDuration ? out.duration : out.start;
      if (!parse_real(value, seconds) || seconds < 0)
        return source.fail(word + ": '" + value + "' is no time");
    }
  }
  return true;
}

bool parse_event(const source_text_t& source, const std::vector<std::string>& words, puppet_event_t& out) {
  if (words.size() < 2) return source.fail("an event is KIND SECONDS [FIELDS]");
  if (!parse_real(words[1], out.time) || out.time < 0) return source.fail("'" + words[1] + "' is no time");
  const std::string& kind = words[0];
  const size_t fields = words.size() - 2;
  if (kind == "sound") {
    out.kind = 0;
    if (fields < 1 || fields > 2) return source.fail("sound SECONDS NAME [VOLUME]");
    out.sound = words[2];
    if (fields == 2 && !parse_real(words[3], out.volume))
      return source.fail("'" + words[3] + "' is no volume");
    return true;
  }
  if (kind == "callback") {
    out.kind = 1;
    if (fields > 2) return source.fail("callback SECONDS [KEY [VALUE]]");
    if (fields >= 1 && !parse_int(words[2], out.key)) return source.fail("'" + words[2] + "' is no key");
    if (fields == 2 && !parse_real(words[3], out.value)) return source.fail("'" + words[3] + "' is no value");
    return true;
  }
  if (kind == "smoke") {
    out.kind = 2;
    out.key = -1;
    if (fields > 3) return source.fail("smoke SECONDS [ATTACHMENT [SIZE [small]]]");
    if (fields >= 1 && !parse_int(words[2], out.key))
      return source.fail("'" + words[2] + "' is no attachment");
    if (fields >= 2 && !parse_real(words[3], out.value)) return source.fail("'" + words[3] + "' is no size");
    if (fields == 3 && words[4] != "small") return source.fail("'" + words[4] + "' is not \"small\"");
    out.small = fields == 3;
    return true;
  }
  return source.fail("'" + kind + "' is no event (sound, callback, smoke)");
}

puppet_motion_t& motion_of(puppet_figure_t& figure, const std::string& name) {
  for (puppet_motion_t& motion : figure.motions)
    if (motion.name == name) return motion;
  figure.motions.push_back({});
  figure.motions.back().name = name;
  return figure.motions.back();
}

bool parse_figure_field(const source_text_t& source, const std::string& name, const std::string& value,
                        puppet_figure_t& figure) {
  std::istringstream words(value);
  if (name == "locaters") {
    for (std::string word; words >> word;) {
      if (!check_name(source, word, "an attachment point")) return false;
      figure.locaters.push_back(word);
    }
    return true;
  }
  if (name == "shadow") {
    for (std::string word; words >> word;) {
      int32_t point = 0;
      if (!parse_int(word, point) || point < 0) return source.fail("shadow: '" + word + "' is no index");
      figure.shadow_points.push_back(point);
    }
    return true;
  }
  const size_t dot = name.find('.');
  const std::string motion_name = name.substr(0, dot);
  const std::string mark = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (!check_name(source, motion_name, "a motion name")) return false;
  puppet_motion_t& motion = motion_of(figure, motion_name);
  if (mark.empty() || mark == "E") {
    for (const std::vector<std::string>& part : parts_of(value)) {
      if (mark.empty()) {
        puppet_segment_t segment;
        if (!parse_segment(source, part, segment)) return false;
        motion.segments.push_back(std::move(segment));
      } else {
        puppet_event_t event;
        if (!parse_event(source, part, event)) return false;
        motion.events.push_back(std::move(event));
      }
    }
    return true;
  }
  if (mark == "V") {
    if (!check_name(source, value, "a follow-up motion")) return false;
    motion.follow_up = value;
    return true;
  }
  std::optional<double>* slot = mark == "L"   ? &motion.l
                                : mark == "H" ? &motion.h
                                : mark == "D" ? &motion.d
                                : mark == "P" ? &motion.p
                                              : nullptr;
  if (!slot) return source.fail("'" + mark + "' is no motion field (L, H, D, P, V, E)");
  if (*slot) return source.fail(name + " is given twice");
  double number = 0;
  if (!parse_real(value, number)) return source.fail("'" + value + "' is no number");
  *slot = number;
  return true;
}

// The header "[k NAME...]": the kind letter and the names of the figures the
// section describes (none: the kind's default entry).
bool parse_header(const source_text_t& source, const std::string& line, char& kind,
                  std::vector<std::string>& names) {
  std::istringstream words(line.substr(1, line.size() - 2));
  std::string letter;
  if (!(words >> letter) || letter.size() != 1 || letter[0] <= ' ' || letter[0] > '~')
    return source.fail("a section is [KIND NAME...], KIND one letter");
  kind = letter[0];
  names.clear();
  for (std::string name; words >> name;) {
    if (!check_name(source, name, "a figure name")) return false;
    names.push_back(name);
  }
  if (names.empty()) names.emplace_back();
  return true;
}

bool check_figure(const source_text_t& source, const puppet_figure_t& figure) {
  for (int32_t point : figure.shadow_points)
    if (static_cast<size_t>(point) >= figure.locaters.size())
      return source.fail_at(figure.line,
                            "shadow point " + std::to_string(point) + " names no attachment point");
  for (const puppet_motion_t& motion : figure.motions)
    if (motion.segments.empty() && motion.plain())
      return source.fail_at(figure.line, "the motion " + motion.name + " has nothing");
  return true;
}

}  // namespace

int CompileBattlePuppet(const char* source_path, const char* output_path) {
  source_text_t source;
  if (!source.open(source_path)) return 1;
  std::vector<puppet_figure_t> figures;
  std::vector<size_t> section;  // the figures the current section describes
  std::string line;
  while (source.next(line)) {
    if (line.front() == '[' && line.back() == ']') {
      char kind = 0;
      std::vector<std::string> names;
      if (!parse_header(source, line, kind, names)) return 1;
      section.clear();
      for (const std::string& name : names) {
        size_t index = 0;
        while (index < figures.size() && (figures[index].kind != kind || figures[index].name != name))
          ++index;
        if (index == figures.size()) {
          figures.push_back({});
          figures.back().kind = kind;
          figures.back().name = name;
          figures.back().line = source.line();
        }
        if (std::find(section.begin(), section.end(), index) != section.end())
          return source.fail("'" + name + "' is named twice"), 1;
        section.push_back(index);
      }
      continue;
    }
    if (section.empty()) return source.fail("a field before the first [KIND NAME...]"), 1;
    std::string name, value;
    if (!source.field(line, name, value)) return 1;
    for (size_t index : section)
      if (!parse_figure_field(source, name, value, figures[index])) return 1;
  }
  for (const puppet_figure_t& figure : figures)
    if (!check_figure(source, figure)) return 1;
  return WriteContentFile(output_path, WritePuppetDocument(figures)) ? 0 : 1;
}

}  // namespace content
