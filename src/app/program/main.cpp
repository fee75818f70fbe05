// Entry point of the program. The application object takes over from here once it exists.
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::fprintf(stderr, "quillet: the application shell is not built yet\n");
  return 1;
}
