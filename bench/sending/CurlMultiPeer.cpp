/*
 * Drives a fixed set of curl easy handles through one multi handle, on the calling thread, until
 * each body has been posted. A finished transfer is checked, detached and handed the next body
 * straight away, so the index of the next body is all the scheduling there is. The clock covers
 * only the transfers; handles and headers are set up before it starts.
 */
#include "CurlMultiPeer.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace bench {

namespace {

struct EasyFree {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiFree {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct Transfer {
  std::unique_ptr<CURL, EasyFree> easy;
  std::string reply;
};

// A reply can arrive in several pieces, so each is appended. Returning a count other than the one
// given would make curl abort the transfer.
std::size_t Append(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// The zero must be an element's whole text: `>0</` matches, `>10</` does not.
bool Accepted(CURL* easy, const std::string& reply) {
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  return status == 200 && reply.find(">0</") != std::string::npos;
}

}  // namespace

PeerRun PostWithCurlMulti(const std::string& url, const std::string& soapAction,
                          const std::vector<std::string>& bodies, int parallel) {
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (initialised != CURLE_OK) throw std::runtime_error("curl_global_init failed");
  std::unique_ptr<CURLM, MultiFree> multi(curl_multi_init());
  curl_multi_setopt(multi.get(), CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(parallel));
  std::unique_ptr<curl_slist, ListFree> headers(curl_slist_append(nullptr, "Content-Type: text/xml;charset=UTF-8"));
  const std::string action = "SOAPAction: " + soapAction;
  curl_slist_append(headers.get(), action.c_str());
  // A header name without a value removes that header, so curl does not wait for a 100 Continue
  // before sending a larger body.
  curl_slist_append(headers.get(), "Expect:");

  // Declared after the multi handle and the header list, so the easy handles are freed before
  // either of them.
  std::vector<Transfer> transfers(static_cast<std::size_t>(parallel));
  for (Transfer& transfer : transfers) {
    transfer.easy.reset(curl_easy_init());
    CURL* easy = transfer.easy.get();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer.reply);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
  }

  PeerRun run;
  std::size_t next = 0;
  const auto start = [&](Transfer& transfer) {
    transfer.reply.clear();
    curl_easy_setopt(transfer.easy.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(bodies[next].size()));
    // Curl keeps this pointer without copying the data, so the body must stay unchanged until its
    // transfer ends.
    curl_easy_setopt(transfer.easy.get(), CURLOPT_POSTFIELDS, bodies[next].data());
    ++next;
    curl_multi_add_handle(multi.get(), transfer.easy.get());
  };
  const auto started = std::chrono::steady_clock::now();
  for (Transfer& transfer : transfers) {
    if (next < bodies.size()) start(transfer);
  }
  for (int running = 1; running > 0 || next < bodies.size();) {
    curl_multi_perform(multi.get(), &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      Transfer* transfer = nullptr;
      curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
      if (message->data.result == CURLE_OK && Accepted(easy, transfer->reply)) ++run.accepted;
      long opened = 0;
      curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &opened);
      // A transfer that reused a connection adds 0 here.
      run.connections += opened;
      // The handle must be removed before it can be added again. Removal also invalidates the
      // message, so its result is read first.
      curl_multi_remove_handle(multi.get(), easy);
      if (next < bodies.size()) {
        start(*transfer);
        // The count from curl_multi_perform predates this handle. Were it left at 0 after the last
        // body was started, the loop would end without sending it.
        running = 1;
      }
    }
    if (running > 0) curl_multi_poll(multi.get(), nullptr, 0, 100, nullptr);
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return run;
}

}  // namespace bench
