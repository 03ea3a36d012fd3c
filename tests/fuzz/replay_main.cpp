// Runs saved inputs through a fuzz target's entry point without the fuzzing
// engine, so that the normal builds replay the seeds and every input a
// fuzzer once found a fault with.  Arguments: files or folders of them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

void collect(const std::string &path, std::vector<std::string> *files) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return;
    if (!S_ISDIR(st.st_mode)) {
        files->push_back(path);
        return;
    }
    DIR *d = opendir(path.c_str());
    if (!d) return;
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.' && std::string(e->d_name) != "README") collect(path + "/" + e->d_name, files);
    closedir(d);
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++) collect(argv[i], &files);
    // All are read first: a target may change the current directory.
    std::vector<std::string> inputs;
    for (const std::string &name : files) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        inputs.push_back(s.str());
    }
    // Each in a process of its own, as the fuzzer reproduces one: what an
    // input leaves in the editor's state never reaches the next.
    int failed = 0;
    for (size_t i = 0; i < files.size(); i++) {
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(inputs[i].data()), inputs[i].size());
            // A full exit, which takes the sandbox's private folder away.
            std::exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("FAIL %s\n", files[i].c_str());
            failed++;
        }
    }
    std::printf("%zu inputs replayed, %d failed\n", files.size(), failed);
    return files.empty() || failed ? 1 : 0;
}
