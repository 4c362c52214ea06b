#include "hub_app.h"

int main() {
    return run_hub();
}
