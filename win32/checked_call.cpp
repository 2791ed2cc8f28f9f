#include "checked_call.h"

// The thunk is written in assembly because only there can the stack pointer
// and the callee-saved registers be compared across a call that may leave
// them wrong. It takes (function, args, count, &report) in the C convention
// and keeps its own frame in EBP (which a callee that loses it cannot return
// through anyway). Before the call it records the stack pointer that the
// callee must leave and loads EBX, ESI and EDI with marks; afterwards it
// stores report[0] = the stack pointer's difference and report[1] = a bit
// for each register whose mark is gone, then restores its frame.
extern "C" uint32_t __cdecl kelCheckedCallThunk(const void *function, const uint32_t *args, uint32_t count,
                                                  int32_t *report);

#ifdef _MSC_VER

extern "C" __declspec(naked) uint32_t __cdecl kelCheckedCallThunk(const void *, const uint32_t *, uint32_t,
                                                                    int32_t *)
{
    __asm {
        push ebp
        mov ebp, esp
        push esi
        push ebx
        push edi
        sub esp, 4
        mov [ebp - 16], esp
        mov esi, [ebp + 12]
        mov ecx, [ebp + 16]
    push_next:
        test ecx, ecx
        jz call_it
        dec ecx
        push dword ptr [esi + ecx * 4]
        jmp push_next
    call_it:
        mov ebx, 0x5EB05EB0
        mov esi, 0x51E051E0
        mov edi, 0x0ED10ED1
        call dword ptr [ebp + 8]
        mov ecx, esp
        sub ecx, [ebp - 16]
        mov edx, [ebp + 20]
        mov [edx], ecx
        xor ecx, ecx
        cmp ebx, 0x5EB05EB0
        je ebx_kept
        or ecx, 1
    ebx_kept:
        cmp esi, 0x51E051E0
        je esi_kept
        or ecx, 2
    esi_kept:
        cmp edi, 0x0ED10ED1
        je edi_kept
        or ecx, 4
    edi_kept:
        mov [edx + 4], ecx
        lea esp, [ebp - 12]
        pop edi
        pop ebx
        pop esi
        pop ebp
        ret
    }
}

#else

asm(".text\n"
    ".globl _kelCheckedCallThunk\n"
    "_kelCheckedCallThunk:\n"
    "    pushl %ebp\n"
    "    movl %esp, %ebp\n"
    "    pushl %esi\n"
    "    pushl %ebx\n"
    "    pushl %edi\n"
    "    subl $4, %esp\n"
    "    movl %esp, -16(%ebp)\n"
    "    movl 12(%ebp), %esi\n"
    "    movl 16(%ebp), %ecx\n"
    "1:  testl %ecx, %ecx\n"
    "    jz 2f\n"
    "    decl %ecx\n"
    "    pushl (%esi,%ecx,4)\n"
    "    jmp 1b\n"
    "2:  movl $0x5EB05EB0, %ebx\n"
    "    movl $0x51E051E0, %esi\n"
    "    movl $0x0ED10ED1, %edi\n"
    "    call *8(%ebp)\n"
    "    movl %esp, %ecx\n"
    "    subl -16(%ebp), %ecx\n"
    "    movl 20(%ebp), %edx\n"
    "    movl %ecx, (%edx)\n"
    "    xorl %ecx, %ecx\n"
    "    cmpl $0x5EB05EB0, %ebx\n"
    "    je 3f\n"
    "    orl $1, %ecx\n"
    "3:  cmpl $0x51E051E0, %esi\n"
    "    je 4f\n"
    "    orl $2, %ecx\n"
    "4:  cmpl $0x0ED10ED1, %edi\n"
    "    je 5f\n"
    "    orl $4, %ecx\n"
    "5:  movl %ecx, 4(%edx)\n"
    "    leal -12(%ebp), %esp\n"
    "    popl %edi\n"
    "    popl %ebx\n"
    "    popl %esi\n"
    "    popl %ebp\n"
    "    ret\n");

#endif

CheckedCall CallStdcall(const void *function, const uint32_t *args, uint32_t count)
{
    int32_t report[2] = {0, 0};
    const uint32_t result = kelCheckedCallThunk(function, args, count, report);
    return {result, report[0], static_cast<uint32_t>(report[1])};
}

const char *SavedRegisterNames(uint32_t clobbered)
{
    static const char *const kNames[8] = {"none", "EBX", "ESI", "EBX, ESI", "EDI", "EBX, EDI", "ESI, EDI",
                                          "EBX, ESI, EDI"};
    return kNames[clobbered & 7];
}
