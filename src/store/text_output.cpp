#include "store/text_output.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// A file descriptor written through a buffer of its own. `first`, when set,
// is flushed before any text of this one goes out. After a failed write the
// rest is dropped, as a stream in error would drop it.
class descriptor_output final : public text_output {
public:
    constexpr descriptor_output(int descriptor, bool unbuffered, text_output* first)
        : descriptor_(descriptor), unbuffered_(unbuffered), first_(first) {}
    ~descriptor_output() { flush(); }

    void flush() override {
        send(std::string_view(buffer_, used_));
        used_ = 0;
    }

private:
    void write(std::string_view text) override {
        if (first_) first_->flush();
        if (used_ + text.size() > sizeof buffer_) flush();
        if (unbuffered_ || text.size() >= sizeof buffer_) {
            send(text);
            return;
        }
        std::memcpy(buffer_ + used_, text.data(), text.size());
        used_ += text.size();
    }

    void send(std::string_view text) {
        while (!text.empty() && !failed_) {
            ssize_t sent = ::write(descriptor_, text.data(), text.size());
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) failed_ = true;
            else text.remove_prefix(static_cast<size_t>(sent));
        }
    }

    int descriptor_;
    bool unbuffered_;
    bool failed_ = false;
    text_output* first_;
    size_t used_ = 0;
    char buffer_[8192] = {};
};

constinit descriptor_output output_descriptor(1, false, nullptr);
constinit descriptor_output error_descriptor(2, true, &output_descriptor);

}  // namespace

text_output& standard_output() { return output_descriptor; }
text_output& standard_error() { return error_descriptor; }
