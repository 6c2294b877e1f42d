#include "server/bootstrap.hpp"

int main() {
  return server::StdioInit();
}
