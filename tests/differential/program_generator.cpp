#include "program_generator.h"

#include <functional>

namespace differential {

namespace {

class Generator {
 public:
  explicit Generator(uint64_t seed) : random_(seed) {}

  Program Make() {
    Program p;
    out_ = &p.main;
    Emit("/array $m,4");
    Emit("/array $w,4");  // strings, copied out and compared with literals
    for (int i = 0; i < 4; ++i) Emit("$w[" + std::to_string(i) + "]=" + OneOf(Literals()));
    Emit("$s=\"s\"");
    int statements = Pick(4, 16);
    for (int i = 0; i < statements; ++i) Statement(0);
    if (Chance(3)) Emit("/exit");
    // Subroutines and labels that jumps may name, behind the main flow.
    for (int i = 0; i < 2; ++i) {
      Emit("*sub" + std::to_string(i));
      Statement(2);
      Emit("/ret");
    }
    Emit("*fwd");
    Statement(2);
    out_ = &p.linked;
    int linked = Pick(1, 5);
    for (int i = 0; i < linked; ++i) Statement(2);
    Emit(Chance(4) ? "/loop" : "/retlnk");
    return p;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(int in) { return Pick(1, in) == 1; }
  template <typename T>
  const T& OneOf(const std::vector<T>& from) { return from[Pick(0, static_cast<int>(from.size()) - 1)]; }

  void Emit(const std::string& line) { out_->push_back(line); }

  std::string Number() { return OneOf<std::string>({"$a", "$b", "$c", "$i", "$j"}); }
  std::string Index() { return OneOf<std::string>({"$i", "$j", "0", "1", "2", "3", "$r0", "\"1\""}); }
  // A target's index: an expression, which may come to a fraction, a string or a
  // number outside the array.
  std::string TargetIndex() {
    if (Chance(3)) return Index();
    std::string e = OneOf<std::string>({"$i", "$j", "$a", "$k", "$r0", "$r1"});
    if (!counters_.empty() && Chance(2)) e = OneOf(counters_);
    return e + OneOf<std::string>({"+", "-", "*", "/", "%"}) +
           OneOf<std::string>({"1", "2", "3", "$j", "0.5", "$a", "\"1\""});
  }
  // "$m[index]=" a number expression or one operand of any kind.
  std::string ElementStore() {
    std::string value = Chance(2) ? NumberExpression()
                                  : OneOf<std::string>({"$s", "$t", "\"x\"", "$m[$i]", "$m[$j]", "$w[1]", "$a", "7"});
    return "$m[" + TargetIndex() + "]=" + value;
  }
  // A number: a constant, a variable, an element or the counter of a loop around.
  std::string NumberOperand() {
    switch (Pick(0, 7)) {
      case 0: return std::to_string(Pick(-3, 12));
      case 1: return OneOf<std::string>({"0.5", "2.5", "1E3", "-0", "7", "1001", "999999999999999"});
      case 2: return "$m[" + Index() + "]";
      case 3: if (!counters_.empty()) return OneOf(counters_); [[fallthrough]];
      default: return Number();
    }
  }
  std::string NumberExpression() {
    std::string e = NumberOperand();
    int more = Pick(0, 3);
    for (int i = 0; i < more; ++i) e += OneOf<std::string>({"+", "-", "*", "/", "%", "&", "|"}) + NumberOperand();
    return e;
  }
  static const std::vector<std::string>& Literals() {
    static const std::vector<std::string> literals = {"\"x\"", "\"12\"", "\"\"", "\"a,b\"", "\"3}\"", "\"{\""};
    return literals;
  }
  std::string StringOperand() {
    switch (Pick(0, 3)) {
      case 0: return OneOf(Literals());
      case 1: return NumberOperand();
      default: return OneOf<std::string>({"$s", "$t"});
    }
  }
  std::string StringExpression() {
    std::string e = OneOf<std::string>({"$s", "$t", "\"q\""});
    int more = Pick(1, 3);
    for (int i = 0; i < more; ++i) e += "+" + StringOperand();
    return e;
  }
  // Now and then an expression that mixes the kinds at random, which often faults.
  std::string Expression() {
    if (Chance(12)) return StringOperand() + OneOf<std::string>({"+", "-", "*"}) + StringOperand();
    return Chance(3) ? StringExpression() : NumberExpression();
  }
  std::string Comparison() { return OneOf<std::string>({"==", "<", ">", "<=", ">=", "!="}); }
  std::string Condition() {
    if (!counters_.empty() && Chance(2)) return OneOf(counters_) + Comparison() + std::to_string(Pick(0, 3));
    if (Chance(4)) return OneOf<std::string>({"$s", "$t"}) + OneOf<std::string>({"==", "!="}) + StringOperand();
    return NumberOperand() + Comparison() + NumberOperand();
  }
  std::string Assignment() {
    if (Chance(3)) return OneOf<std::string>({"$s", "$t"}) + "=" + StringExpression();
    return Number() + "=" + NumberExpression();
  }
  std::string Print() { return "/print 0,0,0," + Expression(); }

  // One statement, or a block of them at most `depth` levels deeper.
  void Statement(int depth) {
    switch (Pick(0, depth >= 3 ? 11 : 23)) {
      case 0: case 1: case 2: Emit(Assignment()); return;
      case 3: Emit(Chance(2) ? "$m[" + Index() + "]=" + NumberExpression() : ElementStore()); return;
      case 4: Emit(OneOf<std::string>({"$s", "$t"}) + "=" + OneOf<std::string>({"$s", "$t"}) + "+" + StringOperand()); return;
      case 5: case 6: Emit(Print()); return;
      case 7: Emit(OneOf<std::string>({"/len", "/val", "/str"}) + " " + Number() + "," + Expression()); return;
      case 8: Emit("/mid $t," + StringExpression() + "," + NumberOperand() + "," + NumberOperand()); return;
      case 9: Emit("/gosub *sub" + std::to_string(Pick(0, 1))); return;
      case 10:
        Emit(OneOf<std::string>({"/go *fwd", "/ret", "/loop", "/retlnk", "/nothing", "$m[9]=1", "$a=1/0", "$a=\"x\"*2",
                                 "/write $a", "/open \"out.txt\",1", "/close", "/link \"sub.qrs\""}));
        return;
      case 11: Emit("/link \"sub.qrs\""); return;
      case 12: case 13: IfBlock(depth); return;
      case 14: case 15: Loop(depth); return;
      case 16: Backward(depth); return;
      case 17: ArgumentBrace(depth); return;
      case 18: Emit(OneOf<std::string>({"$s", "$t"}) + "=$w[" + Index() + "]"); return;
      case 21: Swap(depth); return;
      case 19: ElseChain(depth); return;
      case 20: Emit(Filler()); return;
      default: Emit(Number() + "=" + Number() + "+" + std::to_string(Pick(1, 3)));
    }
  }

  void Body(int depth) {
    int n = Pick(0, 3);
    for (int i = 0; i < n; ++i) Statement(depth + 1);
  }

  // "/if c {" ... "}" with an else branch now and then; the closing brace on a
  // line of its own or at the end of the block's last statement.
  void IfBlock(int depth) {
    Emit("/if " + Condition() + " {");
    Body(depth);
    if (Chance(3)) {
      Emit(Chance(2) ? "}else{" : ElseMarker());
      Body(depth);
    }
    if (Chance(3) && !out_->back().ends_with("{")) {
      out_->back() += "}";
    } else {
      Emit("}");
    }
  }

  // The else marker and a closing brace as scripts write them; "}ELSE{" is no else
  // marker, but a piece that does nothing.
  std::string ElseMarker() { return OneOf<std::string>({"}else{", "} else {", "  }  else  {", "}ELSE{"}); }
  std::string ClosingBrace() { return OneOf<std::string>({"}", "  }", "}  "}); }
  // A line that does nothing: empty, blank, a comment or a label no jump names.
  std::string Filler() { return OneOf<std::string>({"", "   ", "; note", "*spot" + std::to_string(spots_++)}); }

  // An else-if chain over string comparisons with literals, as scripts write one:
  // each /if in the else branch of the one before, the braces closed at the end.
  // Each branch prints which it is. Mostly run a few rounds over the elements of
  // $w, so that the chain's later runs take the paths its first run prepared.
  void ElseChain(int depth) {
    bool rounds = !Chance(3);
    std::string counter = "$r" + std::to_string(loops_++);
    if (rounds) {
      Emit("/repeat " + counter + ",0," + std::to_string(Pick(1, 3)));
      Emit("$s=$w[" + counter + "]");
      counters_.push_back(counter);
    }
    int links = Pick(2, 3);
    for (int i = 0; i <= links; ++i) {
      if (i > 0) Emit(ElseMarker());
      if (Chance(3)) Emit(Filler());
      if (i < links)
        Emit("/if " + OneOf<std::string>({"$s", "$t"}) + OneOf<std::string>({"==", " == ", "=", "<>"}) +
             OneOf(Literals()) + " {");
      if (Chance(3)) Emit(Filler());
      Emit("/print 0,0,0,\"branch " + std::to_string(i) + "\"");
      Body(depth);
    }
    for (int i = 0; i < links; ++i) Emit(ClosingBrace());
    if (rounds) {
      counters_.pop_back();
      Emit("/loop");
    }
  }

  // A compare and swap of neighbouring elements, as a sort does, over a few rounds.
  void Swap(int depth) {
    std::string counter = "$r" + std::to_string(loops_++);
    Emit("/repeat " + counter + ",0," + std::to_string(Pick(1, 3)));
    Emit("$k=" + counter + OneOf<std::string>({"+1", "-1", "*2", "+$j"}));
    Emit("/if $m[" + counter + "]" + Comparison() + "$m[$k] {");
    Emit("$v=$m[" + counter + "]");
    Emit("$m[" + counter + "]=$m[$k]");
    Emit(OneOf<std::string>({"$m[$k]=$v", "$m[" + counter + "+1]=$v", "$m[$k]=$v+" + NumberOperand()}));
    counters_.push_back(counter);
    Body(depth);
    counters_.pop_back();
    Emit("}");
    Emit("/loop");
  }

  // A block closed in an argument piece of a command given too few arguments, so
  // that the statements after it are taken as its arguments when the block runs.
  void ArgumentBrace(int depth) {
    Emit("/if " + Condition() + " {");
    Body(depth);
    Emit(OneOf<std::string>({"/print 0,0,0}", "/print 0,0}", "/len $a,1}", "/mid $t,\"abc\",1}"}));
    Body(depth);
  }

  // A counted loop over a few rounds, its counter its own; now and then written with
  // an "=" and more behind its name, which the name ends.
  void Loop(int depth) {
    std::string counter = "$r" + std::to_string(loops_++);
    std::string written = Chance(6) ? counter + OneOf<std::string>({"=>q", "= 1", "=$a"}) : counter;
    Emit("/repeat " + written + "," + std::to_string(Pick(0, 2)) + "," + std::to_string(Pick(0, 3)));
    counters_.push_back(counter);
    Body(depth);
    counters_.pop_back();
    Emit("/loop");
  }

  // A jump back, taken a few times only.
  void Backward(int depth) {
    std::string label = "*back" + std::to_string(labels_++);
    std::string guard = "$g" + std::to_string(labels_);
    Emit(label);
    Emit(guard + "=" + guard + "+1");
    counters_.push_back(guard);
    Body(depth);
    counters_.pop_back();
    Emit("/if " + guard + "<" + std::to_string(Pick(1, 3)) + " {");
    Emit("/go " + label);
    Emit("}");
  }

  std::mt19937_64 random_;
  std::vector<std::string>* out_ = nullptr;
  int labels_ = 0;
  int loops_ = 0;
  int spots_ = 0;
  std::vector<std::string> counters_;  // of the loops around the statement made now
};

}  // namespace

Program Generate(uint64_t seed) { return Generator(seed).Make(); }

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace differential
