#include "win32/checked_call.h"

// The thunk is written in assembly because only there can the stack pointer,
// the callee-saved registers and the flags be compared across a call that
// may leave them wrong. It takes (function, args, count, &report) in the C
// convention. Its frame is in EBP, which it also keeps in kelThunkFrame, so
// that a callee that loses EBP cannot take the frame with it. Before the
// call it records the stack pointer that the callee must leave, the x87
// control word and MXCSR, and loads EBX, ESI, EDI and EBP with marks;
// afterwards it stores report[0] = the stack pointer's difference and
// report[1] = a SavedRegister bit for each thing not given back, and puts
// the flag and the control words back. Frame slots below EBP:
//   -16 the stack pointer the callee must leave   -20 the flags after
//   -24 EBP after   -28 control word after   -30 control word before
//   -36 MXCSR after   -40 MXCSR before
extern "C" uint32_t __cdecl kelCheckedCallThunk(const void *function, const uint32_t *args, uint32_t count,
                                                int32_t *report);

// MXCSR's exception flags (bits 0 to 5) are set by ordinary arithmetic and
// are the callee's to leave; only the control bits (mask 0xFFC0) are compared.

#ifdef _MSC_VER

extern "C" uint32_t kelThunkFrame = 0;

extern "C" __declspec(naked) uint32_t __cdecl kelCheckedCallThunk(const void *, const uint32_t *, uint32_t, int32_t *)
{
    __asm {
        push ebp
        mov ebp, esp
        push esi
        push ebx
        push edi
        sub esp, 28
        mov [ebp - 16], esp
        fnstcw word ptr [ebp - 30]
        stmxcsr dword ptr [ebp - 40]
        mov esi, [ebp + 12]
        mov ecx, [ebp + 16]
    push_next:
        test ecx, ecx
        jz call_it
        dec ecx
        push dword ptr [esi + ecx * 4]
        jmp push_next
    call_it:
        mov eax, [ebp + 8]
        mov kelThunkFrame, ebp
        mov ebx, 0x5EB05EB0
        mov esi, 0x51E051E0
        mov edi, 0x0ED10ED1
        mov ebp, 0xEB0FEB0F
        call eax
        mov edx, ebp
        mov ebp, kelThunkFrame
        pushfd
        pop ecx
        cld
        mov [ebp - 20], ecx
        mov [ebp - 24], edx
        fnstcw word ptr [ebp - 28]
        stmxcsr dword ptr [ebp - 36]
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
        cmp dword ptr [ebp - 24], 0xEB0FEB0F
        je ebp_kept
        or ecx, 8
    ebp_kept:
        test dword ptr [ebp - 20], 0x400
        jz direction_kept
        or ecx, 16
    direction_kept:
        mov bx, [ebp - 28]
        cmp bx, [ebp - 30]
        je control_kept
        or ecx, 32
        fldcw word ptr [ebp - 30]
    control_kept:
        mov ebx, [ebp - 36]
        xor ebx, [ebp - 40]
        test ebx, 0xFFC0
        jz mxcsr_kept
        or ecx, 64
        ldmxcsr dword ptr [ebp - 40]
    mxcsr_kept:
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

asm(".data\n"
    ".align 4\n"
    "_kelThunkFrame:\n"
    "    .long 0\n"
    ".text\n"
    ".globl _kelCheckedCallThunk\n"
    "_kelCheckedCallThunk:\n"
    "    pushl %ebp\n"
    "    movl %esp, %ebp\n"
    "    pushl %esi\n"
    "    pushl %ebx\n"
    "    pushl %edi\n"
    "    subl $28, %esp\n"
    "    movl %esp, -16(%ebp)\n"
    "    fnstcw -30(%ebp)\n"
    "    stmxcsr -40(%ebp)\n"
    "    movl 12(%ebp), %esi\n"
    "    movl 16(%ebp), %ecx\n"
    "1:  testl %ecx, %ecx\n"
    "    jz 2f\n"
    "    decl %ecx\n"
    "    pushl (%esi,%ecx,4)\n"
    "    jmp 1b\n"
    "2:  movl 8(%ebp), %eax\n"
    "    movl %ebp, _kelThunkFrame\n"
    "    movl $0x5EB05EB0, %ebx\n"
    "    movl $0x51E051E0, %esi\n"
    "    movl $0x0ED10ED1, %edi\n"
    "    movl $0xEB0FEB0F, %ebp\n"
    "    call *%eax\n"
    "    movl %ebp, %edx\n"
    "    movl _kelThunkFrame, %ebp\n"
    "    pushfl\n"
    "    popl %ecx\n"
    "    cld\n"
    "    movl %ecx, -20(%ebp)\n"
    "    movl %edx, -24(%ebp)\n"
    "    fnstcw -28(%ebp)\n"
    "    stmxcsr -36(%ebp)\n"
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
    "5:  cmpl $0xEB0FEB0F, -24(%ebp)\n"
    "    je 6f\n"
    "    orl $8, %ecx\n"
    "6:  testl $0x400, -20(%ebp)\n"
    "    jz 7f\n"
    "    orl $16, %ecx\n"
    "7:  movw -28(%ebp), %bx\n"
    "    cmpw -30(%ebp), %bx\n"
    "    je 8f\n"
    "    orl $32, %ecx\n"
    "    fldcw -30(%ebp)\n"
    "8:  movl -36(%ebp), %ebx\n"
    "    xorl -40(%ebp), %ebx\n"
    "    testl $0xFFC0, %ebx\n"
    "    jz 9f\n"
    "    orl $64, %ecx\n"
    "    ldmxcsr -40(%ebp)\n"
    "9:  movl %ecx, 4(%edx)\n"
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

std::string SavedRegisterNames(uint32_t clobbered)
{
    static const char *const kNames[] = {
        "EBX", "ESI", "EDI", "EBP", "the direction flag (set)", "the x87 control word", "the control bits of MXCSR"};
    std::string names;
    for (uint32_t bit = 0; bit < sizeof(kNames) / sizeof(kNames[0]); ++bit) {
        if ((clobbered & (1u << bit)) != 0)
            names += (names.empty() ? "" : ", ") + std::string(kNames[bit]);
    }
    return names.empty() ? "none" : names;
}
