// Writes the sandbox's WSDL, exactly as the sandbox serves it, for the gSOAP tools to read.
// Usage: write_sandbox_wsdl OUTPUT-FILE
#include <fstream>
#include <iostream>

#include "Wsdl.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_sandbox_wsdl OUTPUT-FILE\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << sandbox::Wsdl("http://127.0.0.1:8731/SendService.svc");
  return out.good() ? 0 : 1;
}
