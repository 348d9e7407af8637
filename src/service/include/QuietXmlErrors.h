// Some of libxml2's errors (a byte the declared encoding cannot decode, say) have no parser
// context and go to its generic handler, which prints them: while one of these lives, this
// thread's handler is quiet.
#pragma once

namespace sms {

class QuietXmlErrors {
 public:
  QuietXmlErrors();
  ~QuietXmlErrors();
  QuietXmlErrors(const QuietXmlErrors&) = delete;
  QuietXmlErrors& operator=(const QuietXmlErrors&) = delete;

 private:
  void (*handler_)(void*, const char*, ...);
  void* context_;
};

}  // namespace sms
