#!/usr/bin/env python3
"""A TLS HTTP/2 server for tests, on 127.0.0.1: it answers every request of the new-order poll with an
empty answer, except that its first connection goes dead after answering --answer-first requests (it
keeps reading but sends nothing more, as a connection that a change of network left behind). New
connections are always answered.

    h2_server.py CERT KEY [--answer-first N]

The first line of output is "listening on PORT"; then one line per request:
"request <connection number> <path> answered|silent".
"""
import argparse
import json
import socket
import ssl
import sys
import threading

import h2.config
import h2.connection
import h2.events

lock = threading.Lock()


def say(line):
    with lock:
        print(line, flush=True)


def serve(sock, number, answer_first):
    conn = h2.connection.H2Connection(config=h2.config.H2Configuration(client_side=False))
    conn.initiate_connection()
    sock.sendall(conn.data_to_send())
    answered = 0
    dead = False
    try:
        while True:
            data = sock.recv(65535)
            if not data:
                return
            for event in conn.receive_data(data):
                if not isinstance(event, h2.events.RequestReceived):
                    continue
                path = dict(event.headers).get(b":path", b"").decode()
                dead = dead or (number == 1 and answered >= answer_first)
                say(f"request {number} {path} {'silent' if dead else 'answered'}")
                if dead:
                    continue
                answered += 1
                body = json.dumps({"latest_id": 10, "live": 0, "new_ids": []}).encode()
                conn.send_headers(event.stream_id, [(":status", "200"), ("content-type", "application/json"),
                                                    ("content-length", str(len(body)))])
                conn.send_data(event.stream_id, body, end_stream=True)
            out = conn.data_to_send()
            if out and not dead:
                sock.sendall(out)
    except (OSError, ssl.SSLError):
        return
    finally:
        if not dead:
            sock.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cert")
    parser.add_argument("key")
    parser.add_argument("--answer-first", type=int, default=1)
    args = parser.parse_args()

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    context.set_alpn_protocols(["h2"])

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    say(f"listening on {listener.getsockname()[1]}")
    held = []  # dead connections stay open
    number = 0
    while True:
        raw, _ = listener.accept()
        try:
            tls = context.wrap_socket(raw, server_side=True)
        except (OSError, ssl.SSLError):
            raw.close()
            continue
        number += 1
        held.append(tls)
        threading.Thread(target=serve, args=(tls, number, args.answer_first), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
