// Times the spelling engine on the generated dictionary, each figure beside a baseline measured
// in the same run: loading the list against reading the file whole (and what the first checks of
// each letter add after it), checking words against a hash-set lookup of the same words, the
// time of a suggestion search, and the dictionary words that would not check as written.
// spell_bench [dictionary]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "spelling/SpellerCorrectionEngine.h"
#include "spelling/SpellerStuff.h"

using namespace quillet;

namespace {

void figure(const char* name, double value) {
  std::printf("%s: %.3f\n", name, value);
  std::fflush(stdout);
}

template <class Work>
double medianMs(int runs, Work work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    work();
    times.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// About a hundred common misspellings.
const char* const kMisspellings[] = {
    "recieve",    "acheive",      "adress",      "agressive",  "apparant",    "arguement",
    "basicly",    "begining",     "beleive",     "buisness",   "calender",    "catagory",
    "cemetary",   "collegue",     "comming",     "commitee",   "completly",   "concious",
    "curiousity", "definately",   "dilemna",     "dissapear",  "embarass",    "enviroment",
    "existance",  "familar",      "finaly",      "foriegn",    "freind",      "goverment",
    "grammer",    "happend",      "harrass",     "havent",     "heighth",     "hygene",
    "ignorence",  "immediatly",   "independant", "interupt",   "knowlege",    "libary",
    "lisence",    "maintenence",  "millenium",   "mispell",    "neccessary",  "neice",
    "noticable",  "occassion",    "occured",     "occurence",  "oppertunity", "paralel",
    "parliment",  "persue",       "posession",   "prefered",   "presense",    "probly",
    "publically", "realy",        "recomend",    "refered",    "relevent",    "religous",
    "rember",     "repitition",   "resistence",  "rythm",      "seperate",    "sieze",
    "similiar",   "sincerly",     "speach",      "succesful",  "supercede",   "suprise",
    "teh",        "tendancy",     "therefor",    "threshhold", "tommorow",    "tounge",
    "truely",     "unfortunatly", "untill",      "wierd",      "wich",        "writting",
    "yeild",      "acommodate",   "alot",        "aquire",     "becuase",     "carefull",
    "chanel",     "concensus",    "dependant",   "excercise",  "gaurd",       "hieght",
    "jewelery",   "liason",       "mischevious", "pasttime"};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QString path =
      argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(QUILLET_DICTIONARY);
  if (!QFile::exists(path)) {
    std::fprintf(stderr, "no dictionary at %s\n", qPrintable(path));
    return 1;
  }

  figure("baseline_read_ms", medianMs(21, [&] {
           QFile f(path);
           f.open(QIODevice::ReadOnly);
           volatile qsizetype n = f.readAll().size();
           (void)n;
         }));
  std::shared_ptr<const spellerWordList> list;
  figure("load_ms", medianMs(21, [&] { list = spellerWordList::load(path); }));
  // What a loaded list leaves to its first checks: a letter's search table is made when a word
  // of that letter is first checked. Timed on fresh lists, all letters and the slowest one.
  std::vector<double> allLetters, slowestLetter;
  for (int run = 0; run < 21; ++run) {
    const auto fresh = spellerWordList::load(path);
    double all = 0, slowest = 0;
    for (char16_t letter = u'a'; letter <= u'z'; ++letter) {
      QElapsedTimer t;
      t.start();
      volatile bool held = fresh->holds(QStringView(&letter, 1), false);
      (void)held;
      const double ms = double(t.nsecsElapsed()) / 1e6;
      all += ms;
      slowest = std::max(slowest, ms);
    }
    allLetters.push_back(all);
    slowestLetter.push_back(slowest);
  }
  std::sort(allLetters.begin(), allLetters.end());
  std::sort(slowestLetter.begin(), slowestLetter.end());
  figure("first_check_all_letters_ms", allLetters[allLetters.size() / 2]);
  figure("first_check_slowest_letter_ms", slowestLetter[slowestLetter.size() / 2]);
  SpellerStuff::spellerPublishDictionary(list);
  SpellerStuff::spellerStartUser(QString());
  SpellerCorrectionEngine engine;

  // A fixed text: every seventh dictionary word, some capitalised or in capitals as a sentence
  // would have them, with the misspellings among them.
  QStringList tokens;
  for (int32_t k = 1; k <= list->length(); k += 7) {
    QString w = list->wordString(k);
    if (k % 5 == 0) w[0] = w[0].toUpper();
    if (k % 97 == 0) w = w.toUpper();
    tokens << w;
  }
  for (const char* m : kMisspellings) tokens << QString::fromLatin1(m);
  QSet<QString> set;
  for (int32_t k = 1; k <= list->length(); ++k) set.insert(list->wordString(k));
  int64_t found = 0;
  const int rounds = 10;
  const double setMs = medianMs(5, [&] {
    for (int r = 0; r < rounds; ++r)
      for (const QString& t : tokens) found += set.contains(t);
  });
  const double verifyMs = medianMs(5, [&] {
    for (int r = 0; r < rounds; ++r)
      for (const QString& t : tokens) found += engine.wordVerify(t);
  });
  const double words = double(tokens.size()) * rounds;
  figure("baseline_set_words_per_s", words / (setMs / 1000));
  figure("verify_words_per_s", words / (verifyMs / 1000));

  // Each search timed five times and the best kept: a search is pure computation, and the best
  // of a few runs leaves out the moments the machine gave to other work.
  std::vector<double> suggest;
  for (const char* m : kMisspellings) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
      QElapsedTimer t;
      t.start();
      found += engine.spellCheck(QString::fromLatin1(m)).size();
      best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    suggest.push_back(best);
  }
  std::sort(suggest.begin(), suggest.end());
  figure("suggest_count", double(suggest.size()));
  figure("suggest_p95_ms", suggest[size_t(double(suggest.size() - 1) * 0.95)]);
  figure("suggest_max_ms", suggest.back());

  int64_t rejects = 0;
  for (int32_t k = 1; k <= list->length(); ++k) rejects += !engine.wordVerify(list->wordString(k));
  figure("dictionary_rejects", double(rejects));
  std::printf("(checksum %lld)\n", static_cast<long long>(found));
  return 0;
}
